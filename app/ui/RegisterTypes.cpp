#include "app/ui/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"
#include "engine/anim/RegisterTypes.hpp"

namespace app::ui {

void RegisterTypes() {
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
        RegisterUIEmailFailView();
        RegisterUIEmailSentView();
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
        RegisterUISharePopUpView();
        RegisterUIStartMenuView();
        RegisterUIUpdatePopUpView();
        RegisterUIWarningPopUpView();
        return true;
    }();
}

} // namespace app::ui
