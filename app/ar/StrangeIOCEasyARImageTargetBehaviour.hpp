#pragma once
// The relay on every image target: turns the target's found and lost notifications into the bus
// events E_EasyARImageTargetFound and E_EasyARImageTargetLost, with the target as payload.
#include "app/ar/ImageTargetController.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class StrangeIOCEasyARImageTargetBehaviour : public engine::Component {
  public:
    engine::Ref<ImageTargetController> target;

    void OnTrackingFound();
    void OnTrackingLost();

  protected:
    void Start() override;
};

} // namespace app
