#pragma once
// Layers that follow the tilt of the device. ParallaxComponent shifts UI pictures, picture i by
// i times as much as the first moved one and within i times the board; ParallaxMaterial shifts
// the texture "_TexB" of a material.
#include "engine/base/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Ref.hpp"

#include <memory>
#include <vector>

namespace engine {
class World;
}

namespace app {

// The device's tilt this frame: its acceleration (a phone's sensor, or the input script); on
// the desktop, held arrow keys stand in for it, a full tilt of 1 per key.
engine::Vec2 DeviceTilt(engine::World& world);

class ParallaxComponent : public engine::Component {
  public:
    std::vector<engine::Ref<engine::RectTransform>> parallaxPictures;
    std::vector<engine::Vec3> startPosition;
    float offset = 0.5f;
    float boardSize = 4;

  protected:
    void Start() override;
    void Update() override;
};

class ParallaxMaterial : public engine::Component {
  public:
    std::shared_ptr<engine::Material> BGmaterial;
    float offsetSize = 0.2f;

  protected:
    void Update() override;
};

} // namespace app
