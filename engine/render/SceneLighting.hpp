#pragma once
// The lights and projectors of the world, and the lighting model. A lit surface of colour c at a
// point p facing n shows
//
//     c x (ambient + sum over lights of colour x intensity x attenuation x spot x cookie x facing)
//
// clamped to 0..1, plus the material's emission. Per light:
//   attenuation  directional 1; point and spot (1 - (d / range)^2)^2 within range, else 0
//   spot         1 inside (1 - SpotSoftness) of the half angle, fading linearly to 0 at its edge
//   cookie       the cookie's luminance x alpha where p falls in it (1 without a cookie)
//   facing       max(0, n . direction to the light)
// It is evaluated once per face, never per pixel. A world service.
#include "engine/base/Math.hpp"
#include "engine/render/SceneDefaults.hpp"
#include "engine/scene/World.hpp"

#include <vector>

namespace engine {

class Light;
class Projector;
struct Texture;

class SceneLighting : public Service {
  public:
    explicit SceneLighting(World&) {}

    Color ambient = SceneDefaults::Ambient;

    static float Attenuation(float distance, float range);
    // `angle` off the spot's axis, degrees; `spotAngle` the whole cone.
    static float SpotFactor(float angle, float spotAngle);
    // Luminance times alpha at (u, v) in 0..1 (v up), repeating; 1 for no texture.
    static float CookieAt(const Texture* cookie, float u, float v);

    // Takes every enabled light's pose for the evaluations that follow (once per frame).
    void Prepare();
    // ambient + the lights reaching `point` facing `normal` (world space) on `layer`.
    Color Illuminate(Vec3 point, Vec3 normal, int layer) const;
    // One light's share, with its pose taken now.
    static Color Contribution(const Light& light, Vec3 point, Vec3 normal);

    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<Projector*>& Projectors() const { return projectors_; }

    // --- for lights and projectors ---
    void Add(Light* light);
    void Remove(Light* light);
    void Add(Projector* projector);
    void Remove(Projector* projector);

  private:
    struct Posed {
        const Light* light;
        Vec3 position;
        Vec3 forward;
        Mat4 worldToLight;
    };
    static Color Shine(const Posed& p, Vec3 point, Vec3 normal);
    static Posed Pose(const Light& light);

    std::vector<Light*> lights_;
    std::vector<Projector*> projectors_;
    std::vector<Posed> posed_;
};

} // namespace engine
