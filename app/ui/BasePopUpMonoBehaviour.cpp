#include "app/ui/BasePopUpMonoBehaviour.hpp"

#include "app/core/MainContextView.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/tween/Tweens.hpp"

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<BasePopUpMonoBehaviour>("BasePopUpMonoBehaviour")
        .Field("window", &BasePopUpMonoBehaviour::window)
        .Field("fader", &BasePopUpMonoBehaviour::fader)
        .Field("faderColor", &BasePopUpMonoBehaviour::faderColor)
        .Field("openingTime", &BasePopUpMonoBehaviour::openingTime)
        .Field("closingTime", &BasePopUpMonoBehaviour::closingTime)
        .Field("doFade", &BasePopUpMonoBehaviour::doFade)
        .Field("doMove", &BasePopUpMonoBehaviour::doMove);

void RequestWindow(engine::SceneObject* window, float duration, Model::ActionType action) {
    MainContextView::DispatchStrangeEvent(EventGlobal::E_UIAnimanionImageRectUI,
                                          Model(window, Model::AnimationType::BottomToCenter,
                                                duration, 0, engine::Ease::InBack, action,
                                                Model::AnimatorState::None));
}

} // namespace

void BasePopUpMonoBehaviour::AnimateOpening() {
    if (window && doMove) {
        // NOTE: the window comes in over the closing time, as the screens were tuned with it.
        RequestWindow(window.Get(), closingTime, Model::ActionType::Show);
    }
    if (engine::Image* image = fader.Get(); image && doFade) {
        image->color.a = 0;
        GetWorld()
            .GetService<engine::Tweens>()
            .Alpha(*image, engine::ColorOf(*image), faderColor, openingTime)
            .SetEase(engine::Ease::InSine);
    }
}

void BasePopUpMonoBehaviour::AnimateClosing(std::function<void()> action) {
    if (window && doMove) {
        RequestWindow(window.Get(), closingTime, Model::ActionType::Hide);
    }
    if (engine::Image* image = fader.Get(); image && doFade) {
        GetWorld()
            .GetService<engine::Tweens>()
            .Alpha(*image, engine::ColorOf(*image), 0, closingTime)
            .SetEase(engine::Ease::OutSine)
            .OnComplete(std::move(action));
    }
}

} // namespace app
