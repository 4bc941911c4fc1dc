/*
 * Animates pop-ups by tweening the fader's alpha and, on closing only, asking for a window move
 * through the dispatcher. PopUpParts holds the settings and builds the effects, while
 * UIBasePopUpView uses Fades and Moves to decide which of them run. A part that is missing or
 * switched off just skips its effect.
 */
#include "app/ui/UIBasePopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/tween/Tweens.hpp"

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;

} // namespace

void ui::RegisterUIBasePopUpView() {
    PopUpParts::Fields(engine::TypeRegistry::Register<UIBasePopUpView>("UIBasePopUpView"))
        .Base<BaseView>();
}

Model PopUpParts::WindowRequest(float duration, Model::ActionType action) const {
    return Model(window.Get(), Model::AnimationType::BottomToCenter, duration, 0,
                 engine::Ease::InBack, action, Model::AnimatorState::None);
}

// The fader is dereferenced unchecked, so callers must test Fades first. With a faderColor of 0
// the tween runs from 0 to 0, but `done` still waits for it to complete.
void PopUpParts::FadeIn(engine::World& world, std::function<void()> done) {
    engine::Image& image = *fader;
    image.color.a = 0;
    world.GetService<engine::Tweens>()
        .Alpha(image, faderColor, openingTime)
        .SetEase(engine::Ease::InSine)
        .OnComplete(std::move(done));
}

void PopUpParts::FadeOut(engine::World& world, std::function<void()> done) {
    engine::Image& image = *fader;
    world.GetService<engine::Tweens>()
        .Alpha(image, 0, closingTime)
        .SetEase(engine::Ease::OutSine)
        .OnComplete(std::move(done));
}

void UIBasePopUpView::AnimateOpening(std::function<void()> callBack) {
    if (Fades()) {
        FadeIn(GetWorld(), std::move(callBack));
    }
}

void UIBasePopUpView::AnimateClosing() {
    // Both effects are given closingTime, 0.5 by default, and neither waits for the other.
    if (Moves() && dispatcher) {
        dispatcher->Dispatch(EventGlobal::E_UIAnimanionImageRectUI,
                             WindowRequest(closingTime, Model::ActionType::Hide));
    }
    if (Fades()) {
        FadeOut(GetWorld(), nullptr);
    }
}

} // namespace app
