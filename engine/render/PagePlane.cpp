#include "engine/render/PagePlane.hpp"

#include "engine/render/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <algorithm>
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
    const double k = curvature, theta = k * past;
    // NOTE: on the side the paper curls toward, heights past half of 3/4 of its radius are eased
    // so nothing reaches the cylinder's axis, where the map would fold over itself.
    double z = p.z;
    if (k * z > 0) {
        const double half = 0.375 / std::fabs(k), h = std::fabs(z);
        if (h > half) {
            z = std::copysign(half + half * (1 - std::exp(-(h - half) / half)), z);
        }
    }
    const double radius = 1 / k - z;
    const double shift = radius * std::sin(theta) - past;
    return {p.x + direction.x * static_cast<float>(shift),
            p.y + direction.y * static_cast<float>(shift),
            static_cast<float>(1 / k - radius * std::cos(theta))};
}

Vec3 PaperBend::Apply(Vec3 p, float anchor) const {
    if (Flat() || (anchor <= 0 && Past(p) <= 0)) {
        return p;
    }
    const Vec3 foot = Apply(Vec3{p.x, p.y, 0});
    const double theta = static_cast<double>(curvature) * std::max(anchor, 0.0f);
    const auto s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    return foot + Vec3{-direction.x * s, -direction.y * s, c} * p.z;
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
