#pragma once
// The pop-up opening and closing of UIBasePopUpView for a plain component outside the context:
// window requests go through the root component's static bus.
#include "app/ui/UIBasePopUpView.hpp"
#include "engine/scene/Component.hpp"

#include <functional>

namespace app {

class BasePopUpMonoBehaviour : public engine::Component, public PopUpParts {
  public:
    BasePopUpMonoBehaviour() : PopUpParts(0.5f) {}

    // Window in and fader in.
    void AnimateOpening();
    // Window out and fader out; `action` runs when the fader tween completes (never without one).
    void AnimateClosing(std::function<void()> action);
};

} // namespace app
