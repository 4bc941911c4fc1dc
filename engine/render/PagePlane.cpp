#include "engine/render/PagePlane.hpp"

#include "engine/render/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace engine {

void render::RegisterPagePlane() {
    TypeRegistry::Register<PagePlane>("PagePlane").Field("glowStrength", &PagePlane::glowStrength);
}

PagePlane* PagePlane::Above(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (PagePlane* p = o->GetComponent<PagePlane>(); p && p->IsActiveAndEnabled()) {
            return p;
        }
    }
    return nullptr;
}

} // namespace engine
