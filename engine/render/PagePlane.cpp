#include "engine/render/PagePlane.hpp"

#include "engine/render/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <cmath>

namespace engine {

void render::RegisterPagePlane() {
    TypeRegistry::Register<PagePlane>("PagePlane").Field("glowStrength", &PagePlane::glowStrength);
}

Vec3 PaperBend::Apply(Vec3 p) const {
    const float past = Past(p);
    if (Flat() || past <= 0) {
        return p;
    }
    // NOTE: in doubles, so a nearly flat bend (a radius far larger than the page) keeps its
    // precision.
    const double k = curvature, radius = 1 / k - p.z, theta = k * past;
    const double shift = radius * std::sin(theta) - past;
    return {p.x + direction.x * static_cast<float>(shift),
            p.y + direction.y * static_cast<float>(shift),
            static_cast<float>(1 / k - radius * std::cos(theta))};
}

PagePlane* PagePlane::Above(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        if (PagePlane* p = o->GetComponent<PagePlane>(); p && p->IsActiveAndEnabled()) {
            return p;
        }
    }
    return nullptr;
}

const PagePlane* PagePlane::BentAbove(const SceneObject& object) {
    const PagePlane* plane = Above(object);
    return plane && !plane->bend.Flat() ? plane : nullptr;
}

} // namespace engine
