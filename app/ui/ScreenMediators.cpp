/*
 * Holds the table that decides how each screen's mediator loads, removes, logs and answers the
 * back key, and pairs view classes with its rows. A MediatorId is the index into the table, so the
 * enum and the rows must stay in the same order. ScreenMediator fetches its row through
 * MediatorRowOf at each step and passes it, or a text from it, to the helpers here, which do the
 * work that needs no view class.
 */
#include "app/ui/ScreenMediators.hpp"

#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/UICanvasAndroidExitPopUpView.hpp"
#include "app/ui/UICanvasInstructionsView.hpp"
#include "app/ui/UIConnectionLostPopUpView.hpp"
#include "app/ui/UICreditsView.hpp"
#include "app/ui/UIDesignedForFamiliesView.hpp"
#include "app/ui/UIEmailFailView.hpp"
#include "app/ui/UIEmailSentView.hpp"
#include "app/ui/UIEmailView.hpp"
#include "app/ui/UIHintView.hpp"
#include "app/ui/UILanguageView.hpp"
#include "app/ui/UILoadingScreenView.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "app/ui/UIPopUpView.hpp"
#include "app/ui/UIPrivacyView.hpp"
#include "app/ui/UIRatePopUpView.hpp"
#include "app/ui/UISBNPopUpView.hpp"
#include "app/ui/UISettingsView.hpp"
#include "app/ui/UIStartMenuView.hpp"
#include "app/ui/UIUpdatePopUpView.hpp"
#include "app/ui/UIWarningPopUpView.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Application.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <string>

namespace app {
namespace {

using B = BackStep;
using M = MediatorId;

// In MediatorId order.
// FIXME: the rows from Email on, but the parent gate's, are plain LoadView/RemoveView mediators
// until their screens' own rules arrive.
const std::array<MediatorRow, static_cast<size_t>(M::Count)> rows = {{
    {"UICanvasAndroidExitPopUpMediator", "", "", true, "", false, B::Nothing},
    {"UICanvasInstructionsMediator", "", "", true, "", true, B::Base},
    {"UIConnectionLostPopUpMediator", "", "", true, "", true, B::Nothing},
    {"UICreditsMediator", "", "", true, "", true, B::NamedOnBack},
    {"UIDesignedForFamiliesMediator", "", "", true, "", false, B::Nothing},
    {"UIHintMediator", "", "", false, "", false, B::EngineError},
    {"UIInteractiveHintMediator", "", "", false, "", false, B::Nothing},
    {"UILoadingScreenMediator", "", "", true, "", true, B::Nothing},
    {"UIPopUpMediator", "PopUpMediator PreRegister", "PopUpMediator OnRegister", true,
     "PopUpMediator OnRemove", true, B::ViewBack},
    // NOTE: the notice listens to the back key itself, so its removal must end that.
    {"UIPrivacyMediator", "", "", true, "", true, B::NamedOnBack},
    {"UIRatePopUpMediator", "", "", true, "", true, B::Nothing},
    {"UISBNPopUpMediator", "", "", true, "", true, B::NamedOnBack},
    {"UISettingsMediator", "", "", true, "", true, B::NamedOnBack},
    {"UIStartMenuMediator", "", "", true, "", true, B::Nothing},
    {"UIUpdatePopUpMediator", "", "", true, "", false, B::Nothing},
    {"UIWarningPopUpMediator", "WarningPopUpMediator PreRegister",
     "WarningPopUpMediator OnRegister", true, "WarningPopUpMediator OnRemove", false, B::Nothing},
    {"UIHUDMediator", "", "", true, "", true, B::QuitWithHUD},
    {"UIEmailMediator", "", "", true, "", true, B::Nothing},
    {"UIParentGateMediator", "", "", true, "", true, B::NamedOnBack},
    {"UISharePopUpMediator", "", "", true, "", true, B::Nothing},
    {"UILanguageMediator", "", "", true, "", false, B::Nothing},
    {"UIEmailFailMediator", "", "", true, "", false, B::Nothing},
    {"UIEmailSentMediator", "", "", true, "", false, B::Nothing},
    {"ScreenShotMediator", "", "", true, "", true, B::Nothing},
}};

// Binds a view class to the mediator made for one row and registers both by name. The mediator's
// name comes from the row, so the registry and the back key's log line use the same text. For
// example, M::Hint is 5, so UIHintView is paired with the sixth row, "UIHintMediator".
template <typename V, M Id> bool Pair(std::string_view viewName) {
    return MediationRegistry::Register<V, ScreenMediator<V, Id>>(
        viewName, rows[static_cast<size_t>(Id)].name);
}

} // namespace

// NOTE: the pairs of the HUD and of the photo views are registered beside their views, in the
// AR and photo subsystems.
void ui::RegisterScreenMediators() {
    // The class, the id and the string must name the same screen. The compiler does not compare
    // them, so a wrong id would give the view another screen's load, remove and back rules.
    Pair<UICanvasAndroidExitPopUpView, M::AndroidExitPopUp>("UICanvasAndroidExitPopUpView");
    Pair<UICanvasInstructionsView, M::Instructions>("UICanvasInstructionsView");
    Pair<UIConnectionLostPopUpView, M::ConnectionLostPopUp>("UIConnectionLostPopUpView");
    Pair<UICreditsView, M::Credits>("UICreditsView");
    Pair<UIDesignedForFamiliesView, M::DesignedForFamilies>("UIDesignedForFamiliesView");
    Pair<UIHintView, M::Hint>("UIHintView");
    Pair<UIInteractiveHintView, M::InteractiveHint>("UIInteractiveHintView");
    Pair<UILoadingScreenView, M::LoadingScreen>("UILoadingScreenView");
    Pair<UIPopUpView, M::PopUp>("UIPopUpView");
    Pair<UIPrivacyView, M::Privacy>("UIPrivacyView");
    Pair<UIRatePopUpView, M::RatePopUp>("UIRatePopUpView");
    Pair<UISBNPopUpView, M::SBNPopUp>("UISBNPopUpView");
    Pair<UISettingsView, M::Settings>("UISettingsView");
    Pair<UIStartMenuView, M::StartMenu>("UIStartMenuView");
    Pair<UIUpdatePopUpView, M::UpdatePopUp>("UIUpdatePopUpView");
    Pair<UIWarningPopUpView, M::WarningPopUp>("UIWarningPopUpView");
    Pair<UIEmailView, M::Email>("UIEmailView");
    Pair<UIParentGateView, M::ParentGate>("UIParentGateView");
    Pair<UILanguageView, M::Language>("UILanguageView");
    Pair<UIEmailFailView, M::EmailFail>("UIEmailFailView");
    Pair<UIEmailSentView, M::EmailSent>("UIEmailSentView");
}

// The id is not range-checked and must be below Count, which is the table's size and not a row.
// The reference stays valid for the whole run, since the table is static. A row left out of the
// table would still compile: the last entry would be filled with empty texts, false flags and
// BackStep::Base, and the rows after the gap would shift by one.
const MediatorRow& MediatorRowOf(MediatorId id) {
    return rows[static_cast<size_t>(id)];
}

// An empty text in a row means that the step logs nothing: the pop-up's mediator writes a line
// when registered, the credits' mediator does not.
void LogIfAny(std::string_view text) {
    if (!text.empty()) {
        Log::Write(text);
    }
}

// Does the part of the back handler that comes before any call on the view. ScreenMediator calls
// it for NamedOnBack, EngineError and QuitWithHUD, and handles the other steps itself.
void MediatorBackPrologue(const BaseMediator& mediator, const MediatorRow& row) {
    switch (row.back) {
    case BackStep::NamedOnBack:
        // NOTE: a mediator's text form is its object's name with its class in brackets.
        Log::Write(mediator.Object().Name() + " (" + std::string(row.name) + ") onAppBackButton");
        return;
    case BackStep::EngineError:
        // This step ends with the log line; the view is not told about the key.
        engine::PlatformLog::Error("HUD onAppBackButton");
        return;
    case BackStep::QuitWithHUD: {
        engine::PlatformLog::Error("HUD onAppBackButton");
        engine::World& world = mediator.GetWorld();
        // The quit depends on the HUD's object being in the world at this moment; without it the
        // key is only logged.
        if (world.Find("UICanvasHUD")) {
            world.GetService<engine::Application>().Quit();
        }
        return;
    }
    // Base, Nothing and ViewBack need no work here.
    default:
        return;
    }
}

} // namespace app
