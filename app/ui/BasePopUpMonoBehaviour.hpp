#pragma once
// The pop-up opening and closing of UIBasePopUpView for a plain component outside the context:
// window requests go through the root component's static bus.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Image.hpp"

#include <functional>

namespace app {

class BasePopUpMonoBehaviour : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> window;
    engine::Ref<engine::Image> fader;
    float faderColor = 0.5f;
    float openingTime = 1;
    float closingTime = 0.5f;
    bool doFade = true;
    bool doMove = true;

    float OpeningTime() const { return openingTime; }
    float ClosingTime() const { return closingTime; }

    // Window in and fader in.
    void AnimateOpening();
    // Window out and fader out; `action` runs when the fader tween completes (never without one).
    void AnimateClosing(std::function<void()> action);
};

} // namespace app
