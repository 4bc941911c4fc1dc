/*
 * Holds the expected bindings as text and checks the application against them twice: first the
 * static tables from CommandRows, MediationRows and InjectionRows, then the bindings a running
 * main scene has installed. ExpandedRows turns the compact text into one Row per event, and both
 * command tests compare against its result. The static tables are matched by position, so order
 * matters there; the running context is asked for each event by key instead. A change to the
 * application's tables therefore needs the same change here, at the same place.
 */
#include "app/core/BindingTable.hpp"
#include "app/core/CommandBinder.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/core/MediationBinder.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The binding table as the application's rules write it: a row naming two events with a slash
// is two bindings, each with its one command.
struct Expected {
    // Slashes part events that each get a binding of their own; commas in the next field part
    // commands that belong to one binding. Events and command lists pair up by position.
    std::string events;
    std::string commands;
    // These hold for each event of the row. ExpandedRows joins them as flags, so their order does
    // not matter: "sequence, pooled" and "pooled, sequence" are equal.
    std::string options;
};
// The order is part of the expectation: a row moved here without the same move in
// app::CommandRows() fails the comparison by position. The names must match to the letter, odd
// spellings included, because they are compared as text and looked up by name.
const std::vector<Expected> expectedCommands = {
    {"context start event", "AppLoadCommand", "sequence, once"},
    {"E_DebugStart", "UICanvasLoadingScreenHideCommand", "pooled, sequence, once"},
    {"E_NormalStart",
     "UICanvasLoadingScreenShowCommand, AddEasyARCameraCommand, AddEasyARTargetsCommand, "
     "ScreenOrientationPortraitCommand, RetainFewSecondsCommand, PermissionRequestComman, "
     "AddScreenshotViewCommand",
     "pooled, sequence, once"},
    {"E_EasyARImageTargetFound", "EasyARLoadARContentCommand", "pooled"},
    {"E_EasyARImageTargetLost", "ClearARContentCommand", "pooled"},
    {"E_RestartARContent", "EasyARRestartARContentCommand", "pooled"},
    {"E_ClearARContent", "ClearARContentCommand", "pooled"},
    {"E_AddScreenshotView", "AddScreenshotViewCommand", "sequence"},
    {"E_RemoveScreenshotView", "RemoveScreenshotViewCommand", "sequence"},
    {"E_DesignedForFamiliesShow", "UIDesignedForFamiliesShowCommand", "pooled"},
    {"E_DesignedForFamiliesHide", "UIDesignedForFamiliesHideCommand", "pooled"},
    {"E_UICanvasAndroidExitPopUpShow / E_UICanvasAndroidExitPopUpHide",
     "UICanvasAndroidExitPopUpShowCommand / UICanvasAndroidExitPopUpHideCommand", "pooled"},
    {"E_UICanvasUpdatePopUpShow / E_UICanvasUpdatePopUpHide",
     "UICanvasUpdatePopUpShowCommand / UICanvasUpdatePopUpHideCommand", "pooled"},
    {"E_UIStartMenuShow", "UICanvasHUDShowCommand, UICanvasInstructionsShowCommand", "pooled"},
    {"E_UICanvasStartMenuShow / E_UICanvasStartMenuHide",
     "UICanvasStartMenuShowCommand / UICanvasStartMenuHideCommand", "pooled"},
    {"E_UICanvasSharePopUpShow / E_UICanvasSharePopUpHide",
     "UICanvasSharePopUpShowCommand / UICanvasSharePopUpHideCommand", "pooled"},
    {"E_UICanvasSettingsShow / E_UICanvasSettingsHide",
     "UICanvasSettingsShowCommand / UICanvasSettingsHideCommand", "pooled"},
    {"E_UICanvasEmailShow / E_UICanvasEmailHide",
     "UICanvasEmailShowCommand / UICanvasEmailHideCommand", "pooled"},
    {"E_ShowCreditsView / E_HideCreditsView",
     "UICanvasCreditsShowCommand / UICanvasCreditsHideCommand", "pooled"},
    {"E_HideInstructionDialogView", "UICanvasInstructionsHideCommand", "pooled"},
    {"E_ShowInstructionDialogView", "UICanvasInstructionsShowCommand", "pooled"},
    {"E_ShowParentGateView / E_HideParentGateView",
     "UICanvasParentGateShowCommand / UICanvasParentGateHideCommand", "pooled"},
    {"E_LanguageShow / E_LanguageHide", "UILanguageShowCommand / UILanguageHideCommand", "pooled"},
    {"E_HintShow / E_HintHide", "UICanvasHintShowCommand / UICanvasHintHideCommand", "pooled"},
    {"E_HintTapShow / E_HintTapHide", "UICanvasHintTapShowCommand / UICanvasHintTapHideCommand",
     "pooled"},
    {"E_UICanvasISBNPopUpShow / E_UICanvaISBNsPopUpHide",
     "UICanvasISBNPopUpShowCommand / UICanvasISBNPopUpHideCommand", "pooled"},
    {"E_OpenISBNwww", "ISBNPopUpWWWCommand", "pooled"},
    // The rating question, after its check.
    {"E_UICanvasCheckRatePopUp", "UICanvasCheckRatePopUpCommand, UICanvasRatePopUpShowCommand",
     "pooled, sequence"},
    {"E_UICanvasRatePopUpShow / E_UICanvasRatePopUpHide",
     "UICanvasRatePopUpShowCommand / UICanvasRatePopUpHideCommand", "pooled"},
    {"E_UICanvasPopUpShow / E_UICanvasPopUpHide",
     "UICanvasPopUpShowCommand / UICanvasPopUpHideCommand", "pooled"},
    {"E_UICanvasLoadingScreenShow / E_UICanvasLoadingScreenHide",
     "UICanvasLoadingScreenShowCommand / UICanvasLoadingScreenHideCommand", "pooled"},
    {"E_UICanvasHUDShow", "UICanvasHUDShowCommand", "pooled"},
    {"E_UICanvasHUDHide",
     "UICanvasHUDHideCommand, ScreenOrientationPortraitCommand, RemoveScreenshotViewCommand",
     "sequence, pooled"},
    {"E_UICanvasConnectionLostPopUpShow / E_UICanvasConnectionLostPopUpHide",
     "UICanvasConnectionLostPopUpShowCommand / UICanvasConnectionLostPopUpHideCommand", "pooled"},
    {"E_UIPrivacyShow / E_UIPrivacyHide", "UIPrivacyShowCommand / UIPrivacyHideCommand", "pooled"},
    {"E_UIEmailFailShow / E_UIEmailFailHide", "UIEmailFailShowCommand / UIEmailFailHideCommand",
     "pooled"},
    {"E_UIEmailSentShow / E_UIEmailSentHide", "UIEmailSentShowCommand / UIEmailSentHideCommand",
     "pooled"},
    {"E_UIAnimanionImageRectUI", "AnimanionImageRectUICommand", "pooled"},
    {"E_UIPopUpShow / E_UIPopUpHide", "UIPopUpShowCommand / UIPopUpHideCommand", "pooled"},
    {"E_ShowWarning", "UIWarningShowCommand", "pooled"},
    {"E_SendEmail", "SendEmailCommand", "pooled"},
    {"E_DoShare", "ShareCommand", "pooled"},
    {"E_ScreenOrientationPortrait", "ScreenOrientationPortraitCommand", "pooled"},
    {"E_ScreenOrientationAuto", "ScreenOrientationAutoCommand", "pooled"},
    {"E_ScreenOrientationLandscape", "ScreenOrientationLandscapeCommand", "pooled"},
};

// Also in table order. The first two entries belong to the E_NormalStart step and the rest to the
// later one; the mediation test tells them apart by index, so a view added to the first group
// needs its limit of 2 changed too.
const std::vector<std::string> expectedViews = {
    // right after the E_NormalStart binding
    "EasyARMarkerTargetView", "EasyARCameraView",
    // after the E_DesignedForFamiliesHide binding
    "UICanvasAndroidExitPopUpView", "UIPopUpView", "UIUpdatePopUpView", "UIStartMenuView",
    "UISharePopUpView", "UISettingsView", "UIEmailView", "UICreditsView",
    "UICanvasInstructionsView", "UIParentGateView", "UIRatePopUpView", "UILoadingScreenView",
    "UIInteractiveHintView", "UIHintView", "UIHUDView", "UIConnectionLostPopUpView",
    "UIWarningPopUpView", "UISBNPopUpView", "UILanguageView", "UIPrivacyView", "UIEmailFailView",
    "UIEmailSentView", "ScreenShotView", "UIDesignedForFamiliesView"};

// Cuts the text at each separator and trims spaces, but no other white space, from both ends of a
// part. "A / B" cut at the slash gives "A " and " B", then "A" and "B". A part of nothing but
// spaces is kept as an empty string, so positions do not shift, while an empty text gives no parts
// at all.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by)) {
        size_t b = part.find_first_not_of(' ');
        size_t e = part.find_last_not_of(' ');
        // For " B", b and e are both 1, so substr takes e - b + 1 = 1 character. The npos check
        // comes first because b is no valid position when only spaces were found.
        out.push_back(b == std::string::npos ? "" : part.substr(b, e - b + 1));
    }
    return out;
}

// One event with its own commands, ready to be compared with one row of app::CommandRows().
struct Row {
    std::string event;
    std::vector<std::string> commands;
    unsigned options;
};

// "E_HintShow / E_HintHide" becomes two rows, each with one command and the same options, while
// E_NormalStart, with commas and no slash, stays one row of seven commands. The slash is cut first
// and the comma second, because a comma list lies inside one slash part.
std::vector<Row> ExpandedRows() {
    std::vector<Row> rows;
    for (const Expected& e : expectedCommands) {
        unsigned options = 0;
        for (const std::string& o : Split(e.options, ',')) {
            // Each word adds its flag, so "pooled, sequence, once" sets all three. Any word other
            // than the first two counts as Once.
            options |= o == "sequence" ? app::Sequence : o == "pooled" ? app::Pooled : app::Once;
        }
        std::vector<std::string> events = Split(e.events, '/');
        std::vector<std::string> lists = Split(e.commands, '/');
        EXPECT_EQ(events.size(), lists.size()) << e.events;
        for (size_t i = 0; i < events.size(); ++i) {
            // The descriptive text is swapped for "ContextStart", the name the start key reports,
            // so that it can be compared like the others.
            rows.push_back({events[i] == "context start event" ? "ContextStart" : events[i],
                            Split(lists[i], ','), options});
        }
    }
    return rows;
}

TEST(BindingTableTest, CommandRowsMatchTheRulesRowForRow) {
    std::vector<Row> expected = ExpandedRows();
    auto rows = app::CommandRows();
    // Stops here on a different length, since the loop indexes both lists together.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::string(rows[i].event.Name()), expected[i].event) << "row " << i;
        std::vector<std::string> names(rows[i].commands.begin(), rows[i].commands.end());
        EXPECT_EQ(names, expected[i].commands) << expected[i].event;
        EXPECT_EQ(rows[i].options, expected[i].options) << expected[i].event;
    }
}

TEST(BindingTableTest, MediationAndInjectionRowsMatchTheRules) {
    auto rows = app::MediationRows();
    ASSERT_EQ(rows.size(), expectedViews.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].view, expectedViews[i]);
        // A mediator is named after its view: dropping the four letters of "View" from "UIHUDView"
        // leaves "UIHUD", which gives "UIHUDMediator".
        std::string mediator = expectedViews[i].substr(0, expectedViews[i].size() - 4) + "Mediator";
        EXPECT_EQ(rows[i].mediator, mediator);
        EXPECT_EQ(rows[i].after, i < 2
                                     ? app::EventKey(app::EventGlobal::E_NormalStart)
                                     : app::EventKey(app::EventGlobal::E_DesignedForFamiliesHide));
    }
    struct Injection {
        std::string_view where, iface, impl;
    };
    const Injection injections[] = {
        {"addCoreComponents", "IExecutor", "CoroutineExecutor"},
        {"addCoreComponents", "ILocalization", "LocalizationManager"},
        {"addCoreComponents", "IEventTracking", "FireBaseEventTracking"},
        {"mapBindings", "AppDataModel", "AppDataModel"},
        {"mapBindings", "INetworkService", "NetworkService"}};
    auto made = app::InjectionRows();
    ASSERT_EQ(made.size(), std::size(injections));
    for (size_t i = 0; i < made.size(); ++i) {
        // The enum value is turned into the word used in the expected list; whatever is not
        // AddCoreComponents is read as mapBindings.
        EXPECT_EQ(made[i].where == app::InjectionRow::Where::AddCoreComponents ? "addCoreComponents"
                                                                               : "mapBindings",
                  injections[i].where);
        EXPECT_EQ(made[i].interfaceName, injections[i].iface);
        EXPECT_EQ(made[i].implementation, injections[i].impl);
    }
}

// What the running context installed: each row's linked-in commands, in order, with its
// options; rows with none are skipped; events outside the table have no binding at all.
TEST(BindingTableTest, TheContextInstallsTheTable) {
    pbtest::HeadlessWorld headless;
    app::BuildMainScene(headless.world);
    headless.Step();
    app::CommandBinder& binder = app::MainContextView::instance->context->GetCommandBinder();
    std::set<std::string> covered;
    for (const Row& row : ExpandedRows()) {
        if (row.event == "ContextStart") {
            continue; // fired and removed at launch
        }
        auto key = app::EventGlobalFromName(row.event);
        ASSERT_TRUE(key.has_value()) << row.event;
        // Noted before the check for linked commands, so a table event that ends up without any is
        // left out of the last loop as well.
        covered.insert(row.event);
        std::vector<std::string> linked;
        for (const std::string& c : row.commands) {
            // Keeps the table's order but only the commands the registry knows, because the
            // context can bind only what is linked into the program. The test thus holds for a
            // build with just some of the commands.
            if (app::CommandRegistry::Find(c)) {
                linked.push_back(c);
            }
        }
        const app::CommandBinding* b = binder.GetBinding(*key);
        // NOTE: after one frame the start-up sequence still waits, so its binding is there.
        if (linked.empty()) {
            continue;
        }
        ASSERT_NE(b, nullptr) << row.event;
        std::vector<std::string> bound;
        for (const auto& entry : b->commands) {
            bound.push_back(std::string(entry.type->name));
        }
        EXPECT_EQ(bound, linked) << row.event;
        // The flags are tested one bit at a time because the binding keeps them as separate
        // members.
        EXPECT_EQ(b->sequence, (row.options & app::Sequence) != 0) << row.event;
        EXPECT_EQ(b->pooled, (row.options & app::Pooled) != 0) << row.event;
        EXPECT_EQ(b->once, (row.options & app::Once) != 0) << row.event;
    }
    // Walks the whole enumeration for events with no row in the table: a binding on one of them
    // means that something was bound outside the table.
    for (int i = 0; i < app::EventGlobalCount; ++i) {
        auto e = static_cast<app::EventGlobal>(i);
        if (!covered.contains(std::string(app::EventGlobalName(e)))) {
            EXPECT_EQ(binder.GetBinding(e), nullptr) << app::EventGlobalName(e);
        }
    }
    // The orientation commands are part of this subsystem, so their rows are always there.
    EXPECT_NE(binder.GetBinding(app::EventGlobal::E_ScreenOrientationLandscape), nullptr);
    EXPECT_NE(binder.GetBinding(app::EventGlobal::E_ScreenOrientationAuto), nullptr);
}

} // namespace
