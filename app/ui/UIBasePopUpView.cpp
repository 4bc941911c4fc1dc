#include "app/ui/UIBasePopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/tween/Tweens.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIBasePopUpView>("UIBasePopUpView")
        .Base<BaseView>()
        .Field("window", &UIBasePopUpView::window)
        .Field("fader", &UIBasePopUpView::fader)
        .Field("faderColor", &UIBasePopUpView::faderColor)
        .Field("openingTime", &UIBasePopUpView::openingTime)
        .Field("closingTime", &UIBasePopUpView::closingTime)
        .Field("doFade", &UIBasePopUpView::doFade)
        .Field("doMove", &UIBasePopUpView::doMove);

} // namespace

void UIBasePopUpView::AnimateOpening(std::function<void()> callBack) {
    engine::Image* image = fader.Get();
    if (!image || !doFade) {
        return;
    }
    image->color.a = 0;
    GetWorld()
        .GetService<engine::Tweens>()
        .Alpha(*image, engine::ColorOf(*image), faderColor, openingTime)
        .SetEase(engine::Ease::InSine)
        .OnComplete(std::move(callBack));
}

void UIBasePopUpView::AnimateClosing() {
    using Model = AnimanionImageRectUIModel;
    if (window && doMove && dispatcher) {
        dispatcher->Dispatch(EventGlobal::E_UIAnimanionImageRectUI,
                             Model(window.Get(), Model::AnimationType::BottomToCenter, closingTime,
                                   0, engine::Ease::InBack, Model::ActionType::Hide,
                                   Model::AnimatorState::None));
    }
    if (engine::Image* image = fader.Get(); image && doFade) {
        GetWorld()
            .GetService<engine::Tweens>()
            .Alpha(*image, engine::ColorOf(*image), 0, closingTime)
            .SetEase(engine::Ease::OutSine);
    }
}

} // namespace app
