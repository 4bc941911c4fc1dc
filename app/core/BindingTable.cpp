/*
 * Holds the rows that tell the context which service, command and mediator classes to bind, as
 * plain names and keys, so none of those classes is included here. The accessors hand out spans
 * over constant vectors: nothing is copied, and a span stays good until static destruction. The
 * vectors are filled during static initialization, so another file's static initializers must not
 * read them. NotBuiltYet separates names that are expected to resolve to nothing from mistaken
 * ones.
 */
#include "app/core/BindingTable.hpp"

#include <algorithm>

namespace app {
namespace {

using enum EventGlobal;
using W = InjectionRow::Where;

// ILocalization is the one row with a fallback: while LocalizationManager is not linked in,
// EmptyLocalization is bound in its place. The other rows have no substitute. The names are views
// of string literals, so they cannot dangle; a name built at run time would need storage that
// outlives the table.
const std::vector<InjectionRow> injections = {
    {W::AddCoreComponents, "IExecutor", "CoroutineExecutor", ""},
    {W::AddCoreComponents, "ILocalization", "LocalizationManager", "EmptyLocalization"},
    {W::AddCoreComponents, "IEventTracking", "FireBaseEventTracking", ""},
    {W::MapBindings, "AppDataModel", "AppDataModel", ""},
    {W::MapBindings, "INetworkService", "NetworkService", ""},
};

constexpr unsigned P = Pooled;
// With Sequence each command waits for the one before it, and a failure ends the run. A row with
// plain P starts all its commands within the same firing, in order, even if an earlier one is
// still retained or has failed.
constexpr unsigned PS = Pooled | Sequence;
// In a sequence, Once removes the binding only after the last command finishes. A run that fails
// leaves the row bound, so the event can start it again.
constexpr unsigned PSO = Pooled | Sequence | Once;

// Class names must match their CommandRegistry::Register names letter for letter, so a spelling
// changed here has to change there too. Order within a row is run order: in E_UICanvasHUDHide the
// orientation command waits for UICanvasHUDHideCommand, and if that fails neither of the other two
// runs. E_UIStartMenuShow is not a sequence, so its instructions command starts even while the HUD
// command is retained. ScreenOrientationPortraitCommand draws on one pool for all its rows,
// whereas E_AddScreenshotView and E_RemoveScreenshotView lack Pooled and create a new object for
// each firing.
const std::vector<CommandRow> commands = {
    {EventKey::ContextStart(), {"AppLoadCommand"}, Sequence | Once},
    {E_DebugStart, {"UICanvasLoadingScreenHideCommand"}, PSO},
    {E_NormalStart,
     {"UICanvasLoadingScreenShowCommand", "AddEasyARCameraCommand", "AddEasyARTargetsCommand",
      "ScreenOrientationPortraitCommand", "RetainFewSecondsCommand", "PermissionRequestComman",
      "AddScreenshotViewCommand"},
     PSO},
    {E_EasyARImageTargetFound, {"EasyARLoadARContentCommand"}, P},
    {E_EasyARImageTargetLost, {"ClearARContentCommand"}, P},
    {E_RestartARContent, {"EasyARRestartARContentCommand"}, P},
    {E_ClearARContent, {"ClearARContentCommand"}, P},
    {E_AddScreenshotView, {"AddScreenshotViewCommand"}, Sequence},
    {E_RemoveScreenshotView, {"RemoveScreenshotViewCommand"}, Sequence},
    {E_DesignedForFamiliesShow, {"UIDesignedForFamiliesShowCommand"}, P},
    {E_DesignedForFamiliesHide, {"UIDesignedForFamiliesHideCommand"}, P},
    {E_UICanvasAndroidExitPopUpShow, {"UICanvasAndroidExitPopUpShowCommand"}, P},
    {E_UICanvasAndroidExitPopUpHide, {"UICanvasAndroidExitPopUpHideCommand"}, P},
    {E_UICanvasUpdatePopUpShow, {"UICanvasUpdatePopUpShowCommand"}, P},
    {E_UICanvasUpdatePopUpHide, {"UICanvasUpdatePopUpHideCommand"}, P},
    {E_UIStartMenuShow, {"UICanvasHUDShowCommand", "UICanvasInstructionsShowCommand"}, P},
    {E_UICanvasStartMenuShow, {"UICanvasStartMenuShowCommand"}, P},
    {E_UICanvasStartMenuHide, {"UICanvasStartMenuHideCommand"}, P},
    {E_UICanvasSharePopUpShow, {"UICanvasSharePopUpShowCommand"}, P},
    {E_UICanvasSharePopUpHide, {"UICanvasSharePopUpHideCommand"}, P},
    {E_UICanvasSettingsShow, {"UICanvasSettingsShowCommand"}, P},
    {E_UICanvasSettingsHide, {"UICanvasSettingsHideCommand"}, P},
    {E_UICanvasEmailShow, {"UICanvasEmailShowCommand"}, P},
    {E_UICanvasEmailHide, {"UICanvasEmailHideCommand"}, P},
    {E_ShowCreditsView, {"UICanvasCreditsShowCommand"}, P},
    {E_HideCreditsView, {"UICanvasCreditsHideCommand"}, P},
    {E_HideInstructionDialogView, {"UICanvasInstructionsHideCommand"}, P},
    {E_ShowInstructionDialogView, {"UICanvasInstructionsShowCommand"}, P},
    {E_ShowParentGateView, {"UICanvasParentGateShowCommand"}, P},
    {E_HideParentGateView, {"UICanvasParentGateHideCommand"}, P},
    {E_LanguageShow, {"UILanguageShowCommand"}, P},
    {E_LanguageHide, {"UILanguageHideCommand"}, P},
    {E_HintShow, {"UICanvasHintShowCommand"}, P},
    {E_HintHide, {"UICanvasHintHideCommand"}, P},
    {E_HintTapShow, {"UICanvasHintTapShowCommand"}, P},
    {E_HintTapHide, {"UICanvasHintTapHideCommand"}, P},
    {E_UICanvasISBNPopUpShow, {"UICanvasISBNPopUpShowCommand"}, P},
    {E_UICanvaISBNsPopUpHide, {"UICanvasISBNPopUpHideCommand"}, P},
    {E_OpenISBNwww, {"ISBNPopUpWWWCommand"}, P},
    // NOTE: the rating question follows its check, whose failure ends the sequence.
    {E_UICanvasCheckRatePopUp,
     {"UICanvasCheckRatePopUpCommand", "UICanvasRatePopUpShowCommand"},
     PS},
    {E_UICanvasRatePopUpShow, {"UICanvasRatePopUpShowCommand"}, P},
    {E_UICanvasRatePopUpHide, {"UICanvasRatePopUpHideCommand"}, P},
    {E_UICanvasPopUpShow, {"UICanvasPopUpShowCommand"}, P},
    {E_UICanvasPopUpHide, {"UICanvasPopUpHideCommand"}, P},
    {E_UICanvasLoadingScreenShow, {"UICanvasLoadingScreenShowCommand"}, P},
    {E_UICanvasLoadingScreenHide, {"UICanvasLoadingScreenHideCommand"}, P},
    {E_UICanvasHUDShow, {"UICanvasHUDShowCommand"}, P},
    {E_UICanvasHUDHide,
     {"UICanvasHUDHideCommand", "ScreenOrientationPortraitCommand", "RemoveScreenshotViewCommand"},
     PS},
    {E_UICanvasConnectionLostPopUpShow, {"UICanvasConnectionLostPopUpShowCommand"}, P},
    {E_UICanvasConnectionLostPopUpHide, {"UICanvasConnectionLostPopUpHideCommand"}, P},
    {E_UIPrivacyShow, {"UIPrivacyShowCommand"}, P},
    {E_UIPrivacyHide, {"UIPrivacyHideCommand"}, P},
    {E_UIEmailFailShow, {"UIEmailFailShowCommand"}, P},
    {E_UIEmailFailHide, {"UIEmailFailHideCommand"}, P},
    {E_UIEmailSentShow, {"UIEmailSentShowCommand"}, P},
    {E_UIEmailSentHide, {"UIEmailSentHideCommand"}, P},
    {E_UIAnimanionImageRectUI, {"AnimanionImageRectUICommand"}, P},
    {E_UIPopUpShow, {"UIPopUpShowCommand"}, P},
    {E_UIPopUpHide, {"UIPopUpHideCommand"}, P},
    {E_ShowWarning, {"UIWarningShowCommand"}, P},
    {E_SendEmail, {"SendEmailCommand"}, P},
    {E_DoShare, {"ShareCommand"}, P},
    {E_ScreenOrientationPortrait, {"ScreenOrientationPortraitCommand"}, P},
    {E_ScreenOrientationAuto, {"ScreenOrientationAutoCommand"}, P},
    {E_ScreenOrientationLandscape, {"ScreenOrientationLandscapeCommand"}, P},
};

// The last column gives a row its place among the command rows; it is not an event that triggers
// the mediation. The two EasyAR rows therefore come after E_NormalStart and before
// E_EasyARImageTargetFound, and the rest come between E_DesignedForFamiliesHide and
// E_UICanvasAndroidExitPopUpShow. If either of those command rows is removed or given another key,
// these rows need a new key as well.
const std::vector<MediationRow> mediations = {
    {"EasyARMarkerTargetView", "EasyARMarkerTargetMediator", E_NormalStart},
    {"EasyARCameraView", "EasyARCameraMediator", E_NormalStart},
    {"UICanvasAndroidExitPopUpView", "UICanvasAndroidExitPopUpMediator", E_DesignedForFamiliesHide},
    {"UIPopUpView", "UIPopUpMediator", E_DesignedForFamiliesHide},
    {"UIUpdatePopUpView", "UIUpdatePopUpMediator", E_DesignedForFamiliesHide},
    {"UIStartMenuView", "UIStartMenuMediator", E_DesignedForFamiliesHide},
    {"UISharePopUpView", "UISharePopUpMediator", E_DesignedForFamiliesHide},
    {"UISettingsView", "UISettingsMediator", E_DesignedForFamiliesHide},
    {"UIEmailView", "UIEmailMediator", E_DesignedForFamiliesHide},
    {"UICreditsView", "UICreditsMediator", E_DesignedForFamiliesHide},
    {"UICanvasInstructionsView", "UICanvasInstructionsMediator", E_DesignedForFamiliesHide},
    {"UIParentGateView", "UIParentGateMediator", E_DesignedForFamiliesHide},
    {"UIRatePopUpView", "UIRatePopUpMediator", E_DesignedForFamiliesHide},
    {"UILoadingScreenView", "UILoadingScreenMediator", E_DesignedForFamiliesHide},
    {"UIInteractiveHintView", "UIInteractiveHintMediator", E_DesignedForFamiliesHide},
    {"UIHintView", "UIHintMediator", E_DesignedForFamiliesHide},
    {"UIHUDView", "UIHUDMediator", E_DesignedForFamiliesHide},
    {"UIConnectionLostPopUpView", "UIConnectionLostPopUpMediator", E_DesignedForFamiliesHide},
    {"UIWarningPopUpView", "UIWarningPopUpMediator", E_DesignedForFamiliesHide},
    {"UISBNPopUpView", "UISBNPopUpMediator", E_DesignedForFamiliesHide},
    {"UILanguageView", "UILanguageMediator", E_DesignedForFamiliesHide},
    {"UIPrivacyView", "UIPrivacyMediator", E_DesignedForFamiliesHide},
    {"UIEmailFailView", "UIEmailFailMediator", E_DesignedForFamiliesHide},
    {"UIEmailSentView", "UIEmailSentMediator", E_DesignedForFamiliesHide},
    {"ScreenShotView", "ScreenShotMediator", E_DesignedForFamiliesHide},
    {"UIDesignedForFamiliesView", "UIDesignedForFamiliesMediator", E_DesignedForFamiliesHide},
};

// NOTE: shrinks as the classes land; a name here that does resolve is simply bound.
const std::vector<std::string_view> notBuiltYet = {};

} // namespace

// Compares whole names, case included. While the list is empty the answer is false for every name,
// so any name that resolves to no class counts as a mistake.
bool NotBuiltYet(std::string_view className) {
    return std::find(notBuiltYet.begin(), notBuiltYet.end(), className) != notBuiltYet.end();
}

std::span<const InjectionRow> InjectionRows() {
    return injections;
}
std::span<const CommandRow> CommandRows() {
    return commands;
}
// The span keeps only the order among mediations; their place relative to CommandRows has to be
// worked out from each row's `after` key.
std::span<const MediationRow> MediationRows() {
    return mediations;
}

} // namespace app
