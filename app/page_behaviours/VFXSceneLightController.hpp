#pragma once
// Lamps that glow in turn: the even-numbered ones, then after Timer seconds the odd-numbered
// ones, and so on. A lamp glows through the float "PowerMagic" of its material and shows its
// halo (its first child).
#include "engine/render/Material.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <memory>
#include <vector>

namespace app {

class VFXSceneLightController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> Lamps;
    std::vector<std::shared_ptr<engine::Material>> lampMat;
    std::vector<engine::Ref<engine::SceneObject>> Halo;
    float Timer = 1;
    float _timer = 0;
    int LampControll = 0;

  protected:
    void Start() override;
    void Update() override;
};

} // namespace app
