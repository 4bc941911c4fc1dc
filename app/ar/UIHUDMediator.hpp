#pragma once
// The HUD's mediator: loads and removes the view; its own back handler reports and quits while
// the HUD exists.
#include "app/ar/UIHUDView.hpp"
#include "app/ui/ScreenMediators.hpp"

namespace app {

using UIHUDMediator = ScreenMediator<UIHUDView, MediatorId::HUD>;

} // namespace app
