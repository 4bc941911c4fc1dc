/*
 * Opens and closes a pop-up by two independent means, a window request on the static bus and a
 * fader tween, each used only when PopUpParts reports it.
 */
#include "app/ui/BasePopUpMonoBehaviour.hpp"

#include "app/core/MainContextView.hpp"
#include "app/ui/RegisterTypes.hpp"

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;

} // namespace

void ui::RegisterBasePopUpMonoBehaviour() {
    PopUpParts::Fields(
        engine::TypeRegistry::Register<BasePopUpMonoBehaviour>("BasePopUpMonoBehaviour"));
}

void BasePopUpMonoBehaviour::AnimateOpening() {
    if (Moves()) {
        // NOTE: the window comes in over the closing time, as the screens were tuned with it.
        MainContextView::DispatchStrangeEvent(EventGlobal::E_UIAnimanionImageRectUI,
                                              WindowRequest(closingTime, Model::ActionType::Show));
    }
    if (Fades()) {
        FadeIn(GetWorld(), nullptr);
    }
}

// Both parts start in this one call, so `action` waits for the fader and not for the window's
// move, even if that takes longer.
void BasePopUpMonoBehaviour::AnimateClosing(std::function<void()> action) {
    if (Moves()) {
        MainContextView::DispatchStrangeEvent(EventGlobal::E_UIAnimanionImageRectUI,
                                              WindowRequest(closingTime, Model::ActionType::Hide));
    }
    if (Fades()) {
        FadeOut(GetWorld(), std::move(action));
    }
}

} // namespace app
