#include "app/ui/UIParentGateView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIParentGateView() {
    engine::TypeRegistry::Register<UIParentGateView>("UIParentGateView")
        .Field("backgroundImage", &UIParentGateView::backgroundImage)
        .Field("panel", &UIParentGateView::panel)
        .Field("message", &UIParentGateView::message)
        .Field("closeButton", &UIParentGateView::closeButton)
        .Field("sun", &UIParentGateView::sun)
        .Field("star", &UIParentGateView::star)
        .Field("moon", &UIParentGateView::moon)
        .Field("sunHolder", &UIParentGateView::sunHolder)
        .Field("starHolder", &UIParentGateView::starHolder)
        .Field("moonHolder", &UIParentGateView::moonHolder)
        .Field("timer", &UIParentGateView::timer)
        .Field("pressedStar", &UIParentGateView::pressedStar)
        .Field("pressedSun", &UIParentGateView::pressedSun)
        .Field("pressedMoon", &UIParentGateView::pressedMoon)
        .Field("title", &UIParentGateView::title)
        .Field("IsPressed", &UIParentGateView::IsPressed);
}

} // namespace app
