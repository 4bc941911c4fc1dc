/*
 * Computes the light that falls on a surface point: the ambient colour plus what Shine gives for
 * each light. Prepare stores the pose of the lights that are on, and Illuminate reads only those
 * poses, so Prepare has to run again after lights move or switch on or off. Contribution poses its
 * light itself and needs no Prepare. The lists hold bare pointers, so a light or projector must be
 * removed before it is destroyed.
 */
#include "engine/render/SceneLighting.hpp"

#include "engine/render/Light.hpp"
#include "engine/scene/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float SceneLighting::Attenuation(float distance, float range) {
    if (range <= 0 || distance >= range) {
        return 0;
    }
    // Falls smoothly to zero at the range, with no visible edge: at distance 5 of range 10, q is
    // 0.5, k is 0.75 and the result 0.5625.
    float q = distance / range;
    float k = 1 - q * q;
    return k * k;
}

float SceneLighting::SpotFactor(float angle, float spotAngle) {
    float half = spotAngle * 0.5f;
    if (half <= 0 || angle >= half) {
        return 0;
    }
    // With a 30 degree cone and softness 0.25, light is full up to 11.25 degrees, half at 13.125
    // and gone at 15.
    float inner = half * (1 - SceneDefaults::SpotSoftness);
    return angle <= inner ? 1 : (half - angle) / (half - inner);
}

float SceneLighting::CookieAt(const Texture* cookie, float u, float v) {
    if (!cookie || cookie->width <= 0 || cookie->height <= 0 ||
        cookie->pixels.size() < cookie->Stride() * static_cast<size_t>(cookie->height)) {
        return 1;
    }
    // Wraps into 0..1 so the picture repeats: -0.25 becomes 0.75.
    u -= std::floor(u);
    v -= std::floor(v);
    int x = std::min(cookie->width - 1, static_cast<int>(u * static_cast<float>(cookie->width)));
    // Rows run from the top, so v is flipped; v = 0 would land one row past the end without the
    // min.
    int y = std::min(cookie->height - 1,
                     static_cast<int>((1 - v) * static_cast<float>(cookie->height)));
    const uint8_t* p = cookie->Row(y) + static_cast<size_t>(x) * cookie->Channels();
    float lum = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    return cookie->format == PixelFormat::RGBA32 ? lum * p[3] / 255.0f : lum;
}

SceneLighting::Posed SceneLighting::Pose(const Light& light) {
    const Transform& t = light.GetTransform();
    Posed p{&light, t.Position(), {}, {}};
    Quat rotation = t.Rotation();
    p.forward = (rotation * Vec3{0, 0, 1}).Normalized();
    // Built with unit scale, so cookie sizes stay in world units however the object is scaled.
    p.worldToLight = Mat4::TRS(p.position, rotation, Vec3::One()).Inverse();
    return p;
}

void SceneLighting::Prepare() {
    posed_.clear();
    for (const Light* l : lights_) {
        if (l->IsActiveAndEnabled() && l->intensity > 0) {
            posed_.push_back(Pose(*l));
        }
    }
}

Color SceneLighting::Shine(const Posed& p, Vec3 point, Vec3 normal) {
    const Light& l = *p.light;
    Vec3 toLight;
    float amount = l.intensity;
    if (l.type == LightType::Directional) {
        toLight = p.forward * -1.0f;
        if (l.cookie) {
            Vec3 local = p.worldToLight.MultiplyPoint(point);
            float size = l.cookieSize > 0 ? l.cookieSize : 1;
            amount *= CookieAt(l.cookie.get(), local.x / size + 0.5f, local.y / size + 0.5f);
        }
    } else {
        Vec3 d = p.position - point;
        float distance = d.Length();
        amount *= Attenuation(distance, l.range);
        if (amount <= 0) {
            return Color::Clear();
        }
        // At the light itself there is no direction to divide out; the normal stands in and counts
        // as fully lit.
        toLight = distance > 1e-6f ? d / distance : normal;
        if (l.type == LightType::Spot) {
            // Rounding can push the dot product just past 1, where acos gives NaN.
            float c = std::clamp(-Vec3::Dot(toLight, p.forward), -1.0f, 1.0f);
            amount *= SpotFactor(std::acos(c) * Rad2Deg, l.spotAngle);
            if (amount > 0 && l.cookie) {
                Vec3 local = p.worldToLight.MultiplyPoint(point);
                // The cone's radius at the point's depth. The clamps below stop CookieAt from
                // wrapping to the opposite edge.
                float t = std::tan(l.spotAngle * 0.5f * Deg2Rad) * local.z;
                amount *= t > 0 ? CookieAt(l.cookie.get(),
                                           std::clamp(0.5f + 0.5f * local.x / t, 0.0f, 0.999f),
                                           std::clamp(0.5f + 0.5f * local.y / t, 0.0f, 0.999f))
                                : 0;
            }
        }
    }
    amount *= std::max(0.0f, Vec3::Dot(normal, toLight));
    return {l.color.r * amount, l.color.g * amount, l.color.b * amount, 1};
}

// The sum isn't capped, so channels may exceed 1.
Color SceneLighting::Illuminate(Vec3 point, Vec3 normal, int layer) const {
    Color sum = ambient;
    for (const Posed& p : posed_) {
        if (p.light->Lights(layer)) {
            Color c = Shine(p, point, normal);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
        }
    }
    sum.a = 1;
    return sum;
}

Color SceneLighting::Contribution(const Light& light, Vec3 point, Vec3 normal) {
    return Shine(Pose(light), point, normal);
}

void SceneLighting::Add(Light* light) {
    if (std::find(lights_.begin(), lights_.end(), light) == lights_.end()) {
        lights_.push_back(light);
    }
}
void SceneLighting::Remove(Light* light) {
    std::erase(lights_, light);
    // Drops the pose too, or Illuminate would follow a dead pointer until the next Prepare.
    std::erase_if(posed_, [light](const Posed& p) { return p.light == light; });
}
void SceneLighting::Add(Projector* projector) {
    if (std::find(projectors_.begin(), projectors_.end(), projector) == projectors_.end()) {
        projectors_.push_back(projector);
    }
}
void SceneLighting::Remove(Projector* projector) {
    std::erase(projectors_, projector);
}

} // namespace engine
