/*
 * Keeps enabled cameras listed with the world's Renderer and converts between screen pixels and
 * world points. The Renderer holds the one camera list: OnEnable and OnDisable change it, and
 * AllCameras and Main read it. Both point conversions share Focal, Aspect and PixelSize, so they
 * follow the target texture's size when there is one and the screen's otherwise.
 */
#include "engine/render/Camera.hpp"

#include "engine/platform/Screen.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <cmath>

namespace engine {
namespace {

// Scale from a view-space slope to the -1..1 vertical range: a field of view of 90 degrees gives
// 1, and 60 gives about 1.73.
float Focal(float fov) {
    return 1.0f / std::tan(fov * Deg2Rad * 0.5f);
}

} // namespace

void render::RegisterCamera() {
    TypeRegistry::Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("backgroundTexture", &Camera::backgroundTexture)
        .Method("Render", &Camera::Render);
}

void Camera::OnEnable() {
    GetWorld().GetService<Renderer>().AddCamera(this);
}

void Camera::OnDisable() {
    // Uses FindService and tests the result, so disabling still works when no Renderer is found.
    if (Renderer* r = GetWorld().FindService<Renderer>()) {
        r->RemoveCamera(this);
    }
}

Camera* Camera::Main(World& world) {
    for (Camera* c : AllCameras(world)) {
        if (c->Object().CompareTag("MainCamera")) {
            return c;
        }
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::AllCameras(World& world) {
    return world.GetService<Renderer>().Cameras();
}

void Camera::Render() {
    Renderer& r = GetWorld().GetService<Renderer>();
    r.RenderCamera(*this, targetTexture ? *targetTexture : r.Frame());
}

Vec2 Camera::PixelSize() const {
    if (targetTexture) {
        return {static_cast<float>(targetTexture->width),
                static_cast<float>(targetTexture->height)};
    }
    const Screen& s = GetWorld().GetService<Screen>();
    return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

float Camera::Aspect() const {
    Vec2 s = PixelSize();
    return s.y > 0 ? s.x / s.y : 1;
}

// With a 90 degree view on 200x100 pixels, the camera-space point (1, 0, 2) has x = 1 / (2 * 2) =
// 0.25, which lands at pixel (125, 50) with z 2.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 p = GetTransform().InverseTransformPoint(world);
    Vec2 size = PixelSize();
    // Guards the divisions by p.z below. Callers must test the returned z, since x and y are just
    // 0 here.
    if (p.z <= 1e-6f) {
        return {0, 0, p.z};
    }
    float f = Focal(fieldOfView);
    float x = p.x * f / (Aspect() * p.z), y = p.y * f / p.z;
    return {(x + 1) * 0.5f * size.x, (y + 1) * 0.5f * size.y, p.z};
}

// Reverses WorldToScreenPoint for z above its cutoff: pixel (125, 50) at z 2 in the example there
// gives camera-space (1, 0, 2) again.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = PixelSize();
    float f = Focal(fieldOfView);
    float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
    float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
    Vec3 local{nx * Aspect() / f * screen.z, ny / f * screen.z, screen.z};
    return GetTransform().TransformPoint(local);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 origin = GetTransform().Position();
    // Any positive distance would give the same direction; 1 keeps the point off the origin.
    Vec3 through = ScreenToWorldPoint({screen.x, screen.y, 1});
    return {origin, (through - origin).Normalized()};
}

} // namespace engine
