/*
 * Registers the mesh renderer's fields and animated properties, and copies shared materials when
 * they are first changed. `materials_` and `owned_` always have the same length; a set flag means
 * the slot's material was made for this renderer. Animation writes to materials go through
 * GetMaterials, so they take the same copying path as code that asks for a material.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/anim/AnimProperties.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace engine {
namespace {

// The setters below cast the component back to MeshRenderer, which holds because this is the
// finder they are registered with.
Component* FindRenderer(SceneObject& o) {
    return o.GetComponent<MeshRenderer>();
}

// Writes a value into every material of the renderer (its own copies).
template <typename Fn> AnimProperty OnMaterials(int dims, Fn set) {
    // `set` reads `dims` floats from v. The first write gives the renderer its own copies, so
    // other users of the shared materials do not change; a renderer without materials is left as
    // it is.
    return {dims, FindRenderer,
            [set](SceneObject&, Component* c, const float* v) {
                for (const auto& m : static_cast<MeshRenderer*>(c)->GetMaterials()) {
                    set(*m, v);
                }
            },
            true};
}

} // namespace

void render::RegisterMeshRenderer() {
    TypeRegistry::Register<MeshRenderer>("MeshRenderer")
        .Base<Drawable>()
        .Field("mesh", &MeshRenderer::mesh)
        .Property<std::shared_ptr<Material>>(
            "material",
            [](MeshRenderer& r, std::shared_ptr<Material> m) { r.SetSharedMaterial(std::move(m)); })
        .Property<std::vector<std::shared_ptr<Material>>>(
            "materials", [](MeshRenderer& r, std::vector<std::shared_ptr<Material>> m) {
                r.SetSharedMaterials(std::move(m));
            });
    // This colour belongs to the renderer, so animating it copies no material.
    AnimProperties::Add("MeshRenderer", "color",
                        {4, FindRenderer,
                         [](SceneObject&, Component* c, const float* v) {
                             static_cast<MeshRenderer*>(c)->color = {v[0], v[1], v[2], v[3]};
                         },
                         true});
    AnimProperties::Add("MeshRenderer", "material.color",
                        OnMaterials(4, [](Material& m, const float* v) {
                            m.color = {v[0], v[1], v[2], v[3]};
                        }));
    AnimProperties::Add("MeshRenderer", "material.emissionColor",
                        OnMaterials(4, [](Material& m, const float* v) {
                            m.emissionColor = {v[0], v[1], v[2], v[3]};
                        }));
    AnimProperties::Add("MeshRenderer", "material.mainTextureOffset",
                        OnMaterials(2, [](Material& m, const float* v) {
                            m.mainTextureOffset = {v[0], v[1]};
                        }));
    // "material.<name>": a named float of the materials, its id taken once.
    AnimProperties::AddFamily("MeshRenderer", "material.", [](std::string_view name) {
        int id = Material::PropertyToId(name);
        return std::optional<AnimProperty>(
            OnMaterials(1, [id](Material& m, const float* v) { m.SetFloat(id, v[0]); }));
    });
}

// Asking for slot 2 of an empty renderer makes three slots, of which 0 and 1 stay null and
// unowned.
Material& MeshRenderer::GetMaterial(size_t slot) {
    if (materials_.size() <= slot) {
        materials_.resize(slot + 1);
        owned_.resize(slot + 1, false);
    }
    if (!owned_[slot]) {
        // The copy is complete before the assignment replaces the pointer that `shared` refers to.
        // Textures are still shared by the copy.
        const auto& shared = materials_[slot];
        materials_[slot] =
            shared ? std::make_shared<Material>(*shared) : std::make_shared<Material>();
        owned_[slot] = true;
    }
    return *materials_[slot];
}

// Null slots become new default materials here. Every i is within the list, so GetMaterial does
// not resize it during the loop.
const std::vector<std::shared_ptr<Material>>& MeshRenderer::GetMaterials() {
    for (size_t i = 0; i < materials_.size(); ++i) {
        GetMaterial(i);
    }
    return materials_;
}

// Slots past the end use the last material: with two, slot 5 draws with slot 1. The result is null
// for an empty list or an unfilled slot.
const Material* MeshRenderer::DrawMaterial(size_t slot) const {
    if (materials_.empty()) {
        return nullptr;
    }
    return materials_[std::min(slot, materials_.size() - 1)].get();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Clears every flag, so the next GetMaterial copies again, even for a material this renderer
    // once owned.
    owned_.assign(materials_.size(), false);
}

// Only slot 0 changes; the others keep their materials and flags.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.resize(1);
        owned_.resize(1, false);
    }
    materials_[0] = std::move(material);
    owned_[0] = false;
}

} // namespace engine
