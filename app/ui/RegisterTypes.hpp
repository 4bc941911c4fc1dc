#pragma once
// Registration of app/ui's types by name (components, and what else the module names in data).
namespace app::ui {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterAnimanionImageRectUICommand();
void RegisterBasePopUpMonoBehaviour();
void RegisterCachedScreenCommands();
void RegisterDirectScreenCommands();
void RegisterEventButton();
void RegisterISBNPopUpWWWCommand();
void RegisterIneractiveHintActivator();
void RegisterPopUpCommands();
void RegisterRateUsModel();
void RegisterScreenMediators();
void RegisterUIBasePopUpView();
void RegisterUICanvasAndroidExitPopUpView();
void RegisterUICanvasCheckRatePopUpCommand();
void RegisterUICanvasInstructionsView();
void RegisterUICanvasParentGateCommands();
void RegisterUIConnectionLostPopUpView();
void RegisterUICreditsView();
void RegisterUIDesignedForFamiliesView();
void RegisterUIEmailView();
void RegisterUIHintView();
void RegisterUILanguageView();
void RegisterUILoadingScreenView();
void RegisterUIParentGateView();
void RegisterUIPopUpView();
void RegisterUIPrivacyView();
void RegisterUIRatePopUpView();
void RegisterUISBNPopUpView();
void RegisterUISettingsView();
void RegisterUIStartMenuView();
void RegisterUIUpdatePopUpView();
void RegisterUIWarningPopUpView();

void RegisterUIEmailResultView();
} // namespace app::ui
