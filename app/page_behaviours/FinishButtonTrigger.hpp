#pragma once
// A page's finish button: closes the page's animation (the "Close" trigger of the state machine
// on this component's object).
#include "engine/anim/Animator.hpp"
#include "engine/base/Signal.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class FinishButtonTrigger : public engine::Component {
  public:
    engine::Ref<engine::Button> finishButton;
    engine::Ref<engine::Animator> animaor; // taken from the object on the first frame

    void TaskOnClick();

  protected:
    void Start() override;

  private:
    engine::Connection click_;
};

} // namespace app
