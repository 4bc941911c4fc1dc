#pragma once
// A light on a scene object, shining along the object's +z (directional and spot) or all round
// (point). It tints the lit materials it reaches, evaluated per face (see SceneLighting), and a
// point or spot light lays a glow on the paper of the page plane above it (PagePlane), shaped by
// its cookie. Defaults are in SceneDefaults.hpp.
#include "engine/assets/Texture.hpp"
#include "engine/base/Math.hpp"
#include "engine/render/SceneDefaults.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <memory>
#include <utility>

namespace engine {

enum class LightType { Directional, Point, Spot };
constexpr auto EnumNames(LightType*) {
    return std::array{std::pair{"Directional", LightType::Directional},
                      std::pair{"Point", LightType::Point}, std::pair{"Spot", LightType::Spot}};
}

class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = SceneDefaults::LightIntensity;
    float range = SceneDefaults::LightRange;      // point and spot: world units
    float spotAngle = SceneDefaults::SpotAngle;   // spot: the whole cone, degrees
    std::shared_ptr<Texture> cookie;              // brightness mask (luminance times alpha)
    float cookieSize = SceneDefaults::CookieSize; // directional: world units per repeat
    float glow = SceneDefaults::Glow;             // point and spot: glow on the paper; 0 for none
    int cullingMask = -1;                         // bit per object layer it lights

    bool Lights(int layer) const { return layer < 0 || layer > 31 || ((cullingMask >> layer) & 1); }

    // NOTE: owned by the renderer (the light's glow picture), opaque here.
    mutable std::shared_ptr<void> renderCache;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
