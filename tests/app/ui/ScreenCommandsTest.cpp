// The screen command families: cached-canvas and direct show and hide, with their log texts.
#include "app/ui/CachedScreenCommands.hpp"
#include "app/ui/DirectScreenCommands.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Canvas.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using E = EventGlobal;

// Adds nothing but a suite name. The fixture's SetUp clears the log after the start, so each test
// counts only its own lines.
class ScreenCommandsTest : public uitest::ScreenTest {};

// `endLine` is the text the show command logs last, and it does not always follow from the
// screen's name: the exit pop-up ends with "UICanvasTestWindow End".
struct CachedCase {
    EventGlobal show;
    std::string name;
    std::string endLine;
};

TEST_F(ScreenCommandsTest, CachedShowTwiceMakesOneScreenAndEndsBothTimes) {
    const std::vector<CachedCase> cases = {
        {E::E_UICanvasSettingsShow, "UICanvasSettings", "UICanvasSettings End"},
        {E::E_ShowCreditsView, "UICanvasCredits", "UICanvasCredits End"},
        {E::E_HintShow, "UICanvasHint", "UICanvasHintShowCommand End"},
        {E::E_UICanvasAndroidExitPopUpShow, "UICanvasAndroidExitPopUp", "UICanvasTestWindow End"},
    };
    for (const CachedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all the cases, so without clearing it the count of two could
        // include lines from an earlier one.
        headless.log.Clear();
        Raise(c.show);
        Raise(c.show);
        EXPECT_EQ(Count(c.name), 1);
        // The second show makes no new screen but still runs to its end, hence two lines for one
        // object.
        EXPECT_EQ(headless.log.Count(c.endLine), 2);
        EXPECT_FALSE(Logged("prefab == NULL"));
    }
}

TEST_F(ScreenCommandsTest, CachedShowReEnablesADisabledCanvas) {
    Raise(E::E_UICanvasSettingsShow);
    engine::SceneObject* screen = world.Find("UICanvasSettings");
    ASSERT_NE(screen, nullptr);
    auto* canvas = screen->GetComponent<engine::Canvas>();
    // Switches the canvas off directly, leaving the object alive, so the second show has to find
    // and enable it rather than build another.
    canvas->SetEnabled(false);
    Raise(E::E_UICanvasSettingsShow);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(Count("UICanvasSettings"), 1);
}

// The command keeps its canvas in a class-wide field that outlives each single command, so it must
// notice when the screen behind it has been destroyed.
TEST_F(ScreenCommandsTest, CachedShowAfterTheScreenIsGoneMakesAnotherAndCachesItsCanvas) {
    Raise(E::E_UICanvasSettingsShow);
    Raise(E::E_UICanvasSettingsHide);
    Step();
    EXPECT_EQ(Count("UICanvasSettings"), 0);
    // The handle reads as null once its canvas is gone; that is what sends the next show down the
    // path that makes a new screen.
    EXPECT_EQ(app::UICanvasSettingsShowCommand::canvas.Get(), nullptr);
    Raise(E::E_UICanvasSettingsShow);
    // Has to be an ASSERT, since the next check dereferences what Find returns.
    ASSERT_EQ(Count("UICanvasSettings"), 1);
    EXPECT_EQ(app::UICanvasSettingsShowCommand::canvas.Get(),
              world.Find("UICanvasSettings")->GetComponent<engine::Canvas>());
    EXPECT_EQ(app::UICanvasSettingsShowCommand::canvas->renderMode,
              engine::RenderMode::ScreenSpaceOverlay);
}

TEST_F(ScreenCommandsTest, CachedHideDisablesTheCanvasAtOnceAndDestroysAtTheEndOfTheFrame) {
    Raise(E::E_UICanvasSettingsShow);
    Step();
    engine::SceneObject* screen = world.Find("UICanvasSettings");
    auto* canvas = screen->GetComponent<engine::Canvas>();
    Raise(E::E_UICanvasSettingsHide);
    // The hide has two stages: the canvas goes off within the command, so nothing more is drawn,
    // while the object can still be found until the frame ends.
    EXPECT_FALSE(canvas->Enabled());
    EXPECT_NE(world.Find("UICanvasSettings"), nullptr);
    EXPECT_TRUE(Logged("UICanvasSettingsHideCommand"));
    Step();
    EXPECT_EQ(world.Find("UICanvasSettings"), nullptr);
}

// An empty `notFound` or `endLine` turns that check off, and `level` counts only along with
// `notFound`. The row for the language pop-up therefore checks its last line alone, and the row
// for the families notice its first line alone.
struct HideCase {
    EventGlobal hide;
    std::string notFound;
    engine::LogLevel level;
    std::string endLine;
};

TEST_F(ScreenCommandsTest, HidingANeverShownScreenLogsAndStillEnds) {
    using L = engine::LogLevel;
    // The texts are matched character by character, uneven spacing included, as in
    // "UICanvasCredits== NULL". The level differs too: some screens report an error when missing,
    // others just a warning.
    const std::vector<HideCase> cases = {
        {E::E_UICanvasSettingsHide, "GameObject.Find UICanvasSettings == NULL", L::Error,
         "UICanvasSettingsHideCommand"},
        {E::E_HideCreditsView, "GameObject.Find UICanvasCredits== NULL", L::Error,
         "UICanvasCreditsHideCommand"},
        {E::E_HintHide, "GameObject.Find UICanvasHint == NULL", L::Warning,
         "UICanvasHintHideCommand"},
        {E::E_HintTapHide, "GameObject.Find UICanvasHintTap == NULL", L::Warning,
         "UICanvasHintTapHideCommand"},
        {E::E_UICanvaISBNsPopUpHide, "GameObject.Find UICanvasISBNPopUp == NULL", L::Error,
         "UICanvasISBNPopUp"},
        {E::E_UICanvasLoadingScreenHide, "GameObject.Find UICanvasLoadingScreen == NULL", L::Error,
         "UICanvasLoadingScreenHideCommand"},
        {E::E_DesignedForFamiliesHide, "Can't find UIDesignedForFamilies", L::Warning, ""},
        {E::E_LanguageHide, "", L::Info, "UILanguagePopUp"},
    };
    for (const HideCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hide));
        headless.log.Clear();
        Raise(c.hide);
        auto lines = headless.log.Lines();
        if (!c.notFound.empty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().level, c.level);
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // logged line may go on after the expected text.
            EXPECT_EQ(lines.front().text.rfind(c.notFound, 0), 0u) << lines.front().text;
        }
        if (!c.endLine.empty()) {
            EXPECT_EQ(lines.back().text, c.endLine);
        }
    }
}

// Unlike the cached family, a direct show does not look for an existing screen, so two shows leave
// two copies and each hide takes away one.
TEST_F(ScreenCommandsTest, DirectShowTwiceMakesTwoAndOneHideRemovesOne) {
    Raise(E::E_UIPrivacyShow);
    Raise(E::E_UIPrivacyShow);
    EXPECT_EQ(Count("UIPrivacy"), 2);
    Raise(E::E_UIPrivacyHide);
    // The frame between the hides matters: a destroyed object can still be found until the frame
    // ends, so a second hide before that could hit the same copy again.
    Step();
    EXPECT_EQ(Count("UIPrivacy"), 1);
    Raise(E::E_UIPrivacyHide);
    Step();
    EXPECT_EQ(Count("UIPrivacy"), 0);
}

// No frame is run between the raise and the checks, so the registration and the dispatcher must
// come from the command itself and not from the view's first frame.
TEST_F(ScreenCommandsTest, DirectShowMediatesTheViewBeforeTheCommandReturns) {
    Raise(E::E_DesignedForFamiliesShow);
    engine::SceneObject* notice = world.Find("UIDesignedForFamilies");
    ASSERT_NE(notice, nullptr);
    auto* view = notice->GetComponent<app::BaseView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsRegistered());
    EXPECT_NE(view->dispatcher, nullptr);
    EXPECT_EQ(notice->GetComponent<engine::Canvas>()->renderMode,
              engine::RenderMode::ScreenSpaceOverlay);
}

// The stored setting "StartLanguage_" decides: at 0 the hide opens the start menu and sets it to
// 1, and at 1 it just closes the pop-up.
TEST_F(ScreenCommandsTest, OnlyTheFirstLanguageHideEverOpensTheStartMenu) {
    auto& settings = world.GetService<engine::StoredSettings>();
    settings.SetInt("StartLanguage_", 0);
    Raise(E::E_LanguageShow);
    EXPECT_TRUE(Logged("UIWinPopUp End"));
    Raise(E::E_LanguageHide);
    EXPECT_EQ(headless.log.Count("UICanvasStartMenu End"), 1);
    EXPECT_EQ(settings.GetInt("StartLanguage_"), 1);
    Step();
    Raise(E::E_LanguageShow);
    Raise(E::E_LanguageHide);
    // The log was not cleared in between, so a count still at 1 means that the second hide opened
    // no start menu, while the count of 2 below shows that it did run.
    EXPECT_EQ(headless.log.Count("UICanvasStartMenu End"), 1);
    EXPECT_EQ(headless.log.Count("UILanguagePopUp"), 2);
}

// Commands built by hand get only their world, without the binder that the dispatcher's route
// supplies. They must still make their screens and leave out just the step that needs it.
TEST_F(ScreenCommandsTest, WithoutABinderCachedShowSkipsTheViewCheckAndDirectShowTheMediation) {
    app::UICanvasSettingsShowCommand cached;
    cached.world = &world;
    cached.Execute();
    EXPECT_EQ(Count("UICanvasSettings"), 1);
    EXPECT_FALSE(Logged("UICanvasSettings == NULL"));

    app::UIPrivacyShowCommand direct;
    direct.world = &world;
    direct.Execute();
    ASSERT_EQ(Count("UIPrivacy"), 1);
    // Checked before any frame runs, so it shows what the command alone did: the view exists but
    // nobody has registered it.
    EXPECT_FALSE(world.Find("UIPrivacy")->GetComponent<app::BaseView>()->IsRegistered());
}

TEST_F(ScreenCommandsTest, TheParentGateTakesItsFollowUpFromTheEventsData) {
    Raise(E::E_ShowParentGateView, E::E_OpenISBNwww);
    auto gates = world.FindComponents<app::UIParentGateView>();
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_EQ(gates[0]->endEvent, E::E_OpenISBNwww);
    // A gate with its own follow-up has nothing to raise when it is closed without success, so
    // closing it gives just the hide.
    EXPECT_EQ(gates[0]->endEventFalse, E::E_None);
    // The template's panel is named "ParentGate": a second request while the gate is up brings
    // that gate back (its canvas on again) and changes nothing else.
    gates[0]->GetComponent<engine::Canvas>()->SetEnabled(false);
    Raise(E::E_ShowParentGateView);
    ASSERT_EQ(world.FindComponents<app::UIParentGateView>().size(), 1u);
    EXPECT_TRUE(gates[0]->GetComponent<engine::Canvas>()->Enabled());
    EXPECT_EQ(gates[0]->endEvent, E::E_OpenISBNwww);
    // One line per request: bringing back the open gate ends the command in the same way as making
    // a new one.
    EXPECT_EQ(headless.log.Count("UICanvasParentGate End"), 2);
    Raise(E::E_HideParentGateView);
    Step();
    EXPECT_EQ(Count("UICanvasParentGate"), 0);

    Raise(E::E_ShowParentGateView);
    // Looked up again because the earlier pointers belong to the gate destroyed above.
    gates = world.FindComponents<app::UIParentGateView>();
    ASSERT_EQ(gates.size(), 1u);
    // The defaults for a request without data: the settings after a full hold, the start menu
    // after closing. The 0-data request is the usual way in, so both fields must be filled.
    EXPECT_EQ(gates[0]->endEvent, E::E_UICanvasSettingsShow);
    EXPECT_EQ(gates[0]->endEventFalse, E::E_UICanvasStartMenuShow);
    // Within a frame the gate is still found: a second hide destroys it again harmlessly.
    Raise(E::E_HideParentGateView);
    Raise(E::E_HideParentGateView);
    Step();
    EXPECT_EQ(Count("UICanvasParentGate"), 0);
    // Cleared so that the two lines below can come only from this hide, raised when no gate is
    // left to find.
    headless.log.Clear();
    Raise(E::E_HideParentGateView);
    EXPECT_TRUE(Logged("GameObject.Find UICanvasParentGate == NULL"));
    EXPECT_TRUE(Logged("UICanvasParentGateHideCommand"));
}

} // namespace
