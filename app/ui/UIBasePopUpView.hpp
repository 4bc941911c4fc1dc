#pragma once
// Base of pop-up screens: opens with the fader fading in and closes with the window dropping
// out and the fader fading away. Values other than the defaults come from the templates.
#include "app/core/BaseView.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Image.hpp"

#include <functional>

namespace app {

class UIBasePopUpView : public BaseView {
  public:
    engine::Ref<engine::SceneObject> window;
    engine::Ref<engine::Image> fader;
    float faderColor = 0;
    float openingTime = 1;
    float closingTime = 0.5f;
    bool doFade = true;
    bool doMove = true;

    float OpeningTime() const { return openingTime; }
    float ClosingTime() const { return closingTime; }

    // Fades the fader in; `callBack` runs when that tween completes (never without a fader).
    void AnimateOpening(std::function<void()> callBack);
    // Drops the window out and fades the fader away.
    void AnimateClosing();
};

} // namespace app
