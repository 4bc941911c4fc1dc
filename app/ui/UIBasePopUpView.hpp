#pragma once
// Base of pop-up screens: opens with the fader fading in and closes with the window dropping
// out and the fader fading away. Values other than the defaults come from the templates.
#include "app/core/BaseView.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Image.hpp"

#include <functional>

namespace engine {
class World;
}

namespace app {

// The parts that open and close a pop-up, shared by the mediated view and the plain component.
struct PopUpParts {
    explicit PopUpParts(float faderAlpha) : faderColor(faderAlpha) {}

    engine::Ref<engine::SceneObject> window;
    engine::Ref<engine::Image> fader;
    float faderColor;
    float openingTime = 1;
    float closingTime = 0.5f;
    bool doFade = true;
    bool doMove = true;

    float OpeningTime() const { return openingTime; }
    float ClosingTime() const { return closingTime; }

    bool Fades() const { return fader && doFade; }
    bool Moves() const { return window && doMove; }
    // The window's request: BottomToCenter, no delay, InBack.
    AnimanionImageRectUIModel WindowRequest(float duration,
                                            AnimanionImageRectUIModel::ActionType action) const;
    // Fader alpha 0, then to faderColor over openingTime, InSine.
    void FadeIn(engine::World& world, std::function<void()> done);
    // Fader to alpha 0 over closingTime, OutSine.
    void FadeOut(engine::World& world, std::function<void()> done);

    template <typename T> static engine::TypeBuilder<T> Fields(engine::TypeBuilder<T> type) {
        return type.Field("window", &PopUpParts::window)
            .Field("fader", &PopUpParts::fader)
            .Field("faderColor", &PopUpParts::faderColor)
            .Field("openingTime", &PopUpParts::openingTime)
            .Field("closingTime", &PopUpParts::closingTime)
            .Field("doFade", &PopUpParts::doFade)
            .Field("doMove", &PopUpParts::doMove);
    }
};

class UIBasePopUpView : public BaseView, public PopUpParts {
  public:
    UIBasePopUpView() : PopUpParts(0) {}

    // Fades the fader in; `callBack` runs when that tween completes (never without a fader).
    void AnimateOpening(std::function<void()> callBack);
    // Drops the window out and fades the fader away.
    void AnimateClosing();
};

} // namespace app
