#pragma once
// Eye glides a UI element back towards its lower-left point and, every MaxPause seconds, may
// jump it to one of five points. Stars names its child elements "Star_" and their index once
// each time `init` asks for it.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Ref.hpp"

#include <vector>

namespace app {

class Eye : public engine::Component {
  public:
    engine::Vec2 center;
    engine::Vec2 RUPos;
    engine::Vec2 LUPos;
    engine::Vec2 RDPos;
    engine::Vec2 LDPos;
    float larp = 0.1f;
    float MaxPause = 5;
    float timeWait = 0;

  protected:
    void Start() override;
    void Update() override;
};

class Stars : public engine::Component {
  public:
    bool init = false;
    std::vector<engine::Ref<engine::RectTransform>> transformFind;

  protected:
    void Update() override;
};

} // namespace app
