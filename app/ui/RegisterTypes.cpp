/*
 * Runs the registration functions of the module from one place, after those of the core and
 * animation modules. The calls are explicit, so a new registration function has an effect only
 * once it is added to this list as well as to the header.
 */
#include "app/ui/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"
#include "engine/anim/RegisterTypes.hpp"

namespace app::ui {

void RegisterTypes() {
    // The static's initialiser runs the lambda once, and the language makes other threads wait
    // until it is done. A function called in it must not call RegisterTypes again, because
    // re-entering the initialisation of a static is undefined.
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        engine::anim::RegisterTypes();
        RegisterAnimanionImageRectUICommand();
        RegisterBasePopUpMonoBehaviour();
        RegisterCachedScreenCommands();
        RegisterDirectScreenCommands();
        RegisterEventButton();
        RegisterISBNPopUpWWWCommand();
        RegisterIneractiveHintActivator();
        RegisterPopUpCommands();
        RegisterRateUsModel();
        RegisterScreenMediators();
        RegisterUIBasePopUpView();
        RegisterUICanvasAndroidExitPopUpView();
        RegisterUICanvasCheckRatePopUpCommand();
        RegisterUICanvasInstructionsView();
        RegisterUICanvasParentGateCommands();
        RegisterUIConnectionLostPopUpView();
        RegisterUICreditsView();
        RegisterUIDesignedForFamiliesView();
        RegisterUIEmailView();
        RegisterUIHintView();
        RegisterUILanguageView();
        RegisterUILoadingScreenView();
        RegisterUIParentGateView();
        RegisterUIPopUpView();
        RegisterUIPrivacyView();
        RegisterUIRatePopUpView();
        RegisterUISBNPopUpView();
        RegisterUISettingsView();
        RegisterUIStartMenuView();
        RegisterUIUpdatePopUpView();
        RegisterUIWarningPopUpView();
        RegisterUIEmailResultView();
        return true;
    }();
}

} // namespace app::ui
