/*
 * Three components that write a value from the scene into material properties on every update.
 * Each turns its property name into an id in Start and uses that id from then on, so a name
 * changed later has no effect. The two that write positions share WorldPoint.
 */
#include "app/page_behaviours/VFXMaterialChenger.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/anim/AnimProperties.hpp"
#include "engine/render/Projector.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterVFXMaterialChenger() {
    engine::TypeRegistry::Register<VFXMaterialChenger>("VFXMaterialChenger")
        .Field("Name", &VFXMaterialChenger::Name)
        .Field("material_float", &VFXMaterialChenger::material_float)
        .Field("MeshRenderer", &VFXMaterialChenger::MeshRenderer);
    // Registered a second time as an animated property, so that an animation can drive the float
    // by name; Update then passes it on to the materials.
    engine::AnimProperties::RegisterFloat<VFXMaterialChenger>(
        "VFXMaterialChenger", "material_float", &VFXMaterialChenger::material_float);
    engine::TypeRegistry::Register<VFXMaterialPosition>("VFXMaterialPosition")
        .Field("Name", &VFXMaterialPosition::Name)
        .Field("pos", &VFXMaterialPosition::pos)
        .Field("mat", &VFXMaterialPosition::mat);
    engine::TypeRegistry::Register<VFXPlanePortal>("VFXPlanePortal")
        .Field("mat", &VFXPlanePortal::mat)
        .Field("Obj", &VFXPlanePortal::Obj)
        .Field("Name", &VFXPlanePortal::Name);
}

namespace {

// A position of (2, 3, 4) becomes (2, 3, 4, 1). A missing object gives the origin, so
// VFXPlanePortal still writes a defined point.
engine::Vec4 WorldPoint(const engine::SceneObject* o) {
    if (!o) {
        return {0, 0, 0, 1};
    }
    const engine::Vec3 p = o->GetTransform().Position();
    return {p.x, p.y, p.z, 1};
}

} // namespace

void VFXMaterialChenger::Start() {
    id_ = engine::Material::PropertyToId(Name);
}

void VFXMaterialChenger::Update() {
    engine::MeshRenderer* renderer = MeshRenderer.Get();
    if (!renderer) {
        return;
    }
    for (const auto& m : renderer->GetMaterials()) {
        m->SetFloat(id_, material_float);
    }
}

void VFXMaterialPosition::Start() {
    id_ = engine::Material::PropertyToId(Name);
    // A projector on the same object wins: its material replaces the one set in the field.
    if (auto* projector = GetComponent<engine::Projector>()) {
        mat = projector->material;
    }
}

void VFXMaterialPosition::Update() {
    // NOTE: without a transform to follow there is no position to write.
    if (mat && pos && mat->HasProperty(id_)) {
        mat->SetVector(id_, WorldPoint(pos.Get()));
    }
}

void VFXPlanePortal::Start() {
    id_ = engine::Material::PropertyToId(Name);
}

void VFXPlanePortal::Update() {
    const engine::Vec4 point = WorldPoint(Obj.Get());
    for (const auto& m : mat) {
        // Entries are checked one by one, so an unset slot does not keep the others from being
        // written.
        if (m) {
            m->SetVector(id_, point);
        }
    }
}

} // namespace app
