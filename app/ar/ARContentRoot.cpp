/*
 * Moves the root of a page scene onto the object named WorldCenter in Update, either at once or by
 * a fraction of the remaining way. On enabling, a root also thins out the roots in the world to a
 * single one. The centre is looked up lazily, and until it is found Update does nothing else, so
 * children are not trimmed either.
 */
#include "app/ar/ARContentRoot.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Spherical interpolation along the shorter arc, t in 0..1.
engine::Quat Slerp(engine::Quat a, engine::Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so a negative dot product means the other sign of b is
    // nearer.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    // Near-equal rotations keep the linear weights, because sin(angle) would be a divisor close to
    // zero. Otherwise, for two turns 90 degrees apart, d is 0.707 and angle 45 degrees, so t = 0.5
    // weighs both by about 0.54.
    if (d < 0.9995f) {
        float angle = std::acos(d);
        float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    engine::Quat q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                   wa * a.w + wb * b.w};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? engine::Quat{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}

} // namespace

void ar::RegisterARContentRoot() {
    engine::TypeRegistry::Register<ARContentRoot>("ARContentRoot")
        .Field("enableLerp", &ARContentRoot::enableLerp)
        .Field("lerpPosition", &ARContentRoot::lerpPosition)
        .Field("lerpRotation", &ARContentRoot::lerpRotation)
        .Field("WorldCenter", &ARContentRoot::WorldCenter)
        .Method("CheckDublicates", &ARContentRoot::CheckDublicates);
}

void ARContentRoot::OnEnable() {
    CheckDublicates();
}

void ARContentRoot::CheckDublicates() {
    std::vector<ARContentRoot*> roots = GetWorld().FindComponents<ARContentRoot>();
    // The first root in the list survives, whichever root made the call, so the caller may itself
    // be destroyed here.
    for (size_t i = 1; i < roots.size(); ++i) {
        GetWorld().Destroy(&roots[i]->Object());
    }
}

void ARContentRoot::Update() {
    engine::World& world = GetWorld();
    if (!WorldCenter) {
        // NOTE: searched again only once an object may have become findable, not every frame.
        if (searchedAt_ == world.FindableVersion()) {
            return;
        }
        WorldCenter = world.Find("WorldCenter");
        if (!WorldCenter) {
            searchedAt_ = world.FindableVersion();
            return;
        }
    }
    if (Object().ChildCount() >= 2) {
        world.Destroy(Object().Child(0));
    }
    engine::Transform& self = GetTransform();
    const engine::Transform& centre = WorldCenter->GetTransform();
    if (enableLerp) {
        // At 60 frames a second and a rate of 12, t is 0.2, a fifth of the remaining way; a long
        // frame is capped at 1, so the root lands on the centre instead of passing it.
        float t = std::min(world.GetTime().deltaTime * lerpPosition, 1.0f);
        if (t < 0) {
            t = 0.01f;
        }
        t = engine::Clamp01(t);
        self.SetPosition(engine::Vec3::Lerp(self.Position(), centre.Position(), t));
        self.SetRotation(Slerp(self.Rotation(), centre.Rotation(), t));
    } else {
        self.SetPosition(centre.Position());
        self.SetRotation(centre.Rotation());
    }
}

} // namespace app
