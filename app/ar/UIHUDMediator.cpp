/*
 * Registers the HUD's view and mediator as a pair, under their type names.
 */
#include "app/ar/UIHUDMediator.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/MediationBinder.hpp"

namespace app {

void ar::RegisterUIHUDMediator() {
    MediationRegistry::Register<UIHUDView, UIHUDMediator>("UIHUDView", "UIHUDMediator");
}

} // namespace app
