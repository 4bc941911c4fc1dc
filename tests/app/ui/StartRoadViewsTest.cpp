// The views of the way into the camera view: loading screen and notice, instructions, start
// menu, hints; and the mediators' log lines and back handlers.
#include "app/core/GestureRecognizer.hpp"
#include "app/ui/IneractiveHintActivator.hpp"
#include "app/ui/UICanvasInstructionsView.hpp"
#include "app/ui/UIStartMenuView.hpp"
#include "device/browser/UrlOpener.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/ui/Button.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using E = EventGlobal;

// Helpers for the instruction pages: one opens them, one sends a whole swipe, and one reads which
// page is visible from the objects themselves, independently of the index the view keeps.
class StartRoadViewsTest : public uitest::ScreenTest {
  protected:
    app::UICanvasInstructionsView& ShowInstructions() {
        Raise(E::E_ShowInstructionDialogView);
        Step(); // the view registers on its first frame
        auto* view =
            world.Find("UICanvasInstructions")->GetComponent<app::UICanvasInstructionsView>();
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and
        // this function has to return a reference.
        EXPECT_TRUE(view->IsRegistered());
        return *view;
    }
    // A swipe is two events, a start and an end. The end is a copy of the start with a new state
    // and point, and both keep the same height, so only the horizontal distance differs between
    // cases.
    void Swipe(float fromX, float toX) {
        app::SwipeModel start;
        start.state = static_cast<int>(app::stateTouch::STSwipeStart);
        start.point1 = {fromX, 500, 0};
        app::SwipeModel end = start;
        end.state = static_cast<int>(app::stateTouch::STSwipeEnd);
        end.point1 = {toX, 500, 0};
        Raise(E::E_Swipe, start);
        Raise(E::E_Swipe, end);
    }
    // Gives -1 when no page is active. A second active page fails the test from in here, so each
    // caller also checks that the pages exclude one another.
    static int ShownPage(const app::UICanvasInstructionsView& v) {
        int shown = -1;
        for (size_t i = 0; i < v._containers.size(); ++i) {
            if (v._containers[i]->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
};

TEST_F(StartRoadViewsTest, TheLoadingScreenPutsUpTheNoticeAndClosingItHandsOver) {
    Watch({E::E_DesignedForFamiliesShow, E::E_UICanvasLoadingScreenHide, E::E_UIStartMenuShow});
    Raise(E::E_UICanvasLoadingScreenShow);
    // One step is enough for the loading screen to appear, finish and put up the notice; the
    // checks below rely on all three.
    Step();
    ASSERT_NE(world.Find("UIDesignedForFamilies"), nullptr);
    EXPECT_TRUE(Logged("UICanvasLoadingScreen End"));
    auto* close = world.Find("UIDesignedForFamilies")->FindChild("Window/CloseButton");
    ASSERT_NE(close, nullptr);
    close->GetComponent<engine::Button>()->Press();
    Step();
    EXPECT_EQ(world.Find("UIDesignedForFamilies"), nullptr);
    EXPECT_EQ(world.Find("UICanvasLoadingScreen"), nullptr);
    // The notice is asked for before the loading screen is hidden, and the start menu comes last.
    const std::vector<app::EventKey> expected = {
        E::E_DesignedForFamiliesShow, E::E_UICanvasLoadingScreenHide, E::E_UIStartMenuShow};
    EXPECT_EQ(uitest::raised, expected);
    // The removal brought up the instructions (the HUD belongs to the camera view).
    EXPECT_NE(world.Find("UICanvasInstructions"), nullptr);
}

// The start page is set directly before the swipe, so no row depends on where the one before it
// ended.
struct SwipeCase {
    std::string what;
    int startPage;
    float fromX, toX;
    int expected;
};

// Swiping left goes forward and right goes back. From 300 to 291 is 9 pixels and stays on page 0;
// from 300 to 290 is 10 and turns to page 1, so the limit itself counts. On the first and last
// page a long swipe outwards changes nothing and does not wrap round.
TEST_F(StartRoadViewsTest, SwipesTurnPagesFromTenPixelsAndStopAtTheEnds) {
    const std::vector<SwipeCase> cases = {
        {"9 px left", 0, 300, 291, 0},        {"10 px left", 0, 300, 290, 1},
        {"10 px right", 1, 300, 310, 0},      {"right on the first", 0, 100, 400, 0},
        {"left on the last", 2, 400, 100, 2}, {"left from the middle", 1, 400, 100, 2},
    };
    auto& view = ShowInstructions();
    ASSERT_EQ(view._containers.size(), 3u);
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.what);
        view.SetContainerVisible(view._currentIndex, c.startPage);
        Swipe(c.fromX, c.toX);
        EXPECT_EQ(view._currentIndex, c.expected);
        EXPECT_EQ(ShownPage(view), c.expected);
        // The toggles have to follow a swipe, or the marked toggle and the visible page would
        // disagree.
        EXPECT_TRUE(view._toggles[static_cast<size_t>(c.expected)]->IsOn());
    }
}

TEST_F(StartRoadViewsTest, TogglesTurnPagesOnlyWhenTurnedOn) {
    auto& view = ShowInstructions();
    EXPECT_EQ(ShownPage(view), 0);
    // Turning one toggle on turns the page and switches the earlier toggle off. That second change
    // must not turn a page itself, which is why only changes to on count.
    view._toggles[2]->SetIsOn(true);
    EXPECT_EQ(ShownPage(view), 2);
    EXPECT_FALSE(view._toggles[0]->IsOn());
    view._toggles[2]->SetIsOn(false);
    EXPECT_EQ(ShownPage(view), 2);
    EXPECT_EQ(view._currentIndex, 2);
}

TEST_F(StartRoadViewsTest, LeavingTheInstructionsStartsTracking) {
    Watch({E::E_HideInstructionDialogView, E::E_StartImageTracker});
    auto& view = ShowInstructions();
    view._backButton->Press();
    Step();
    EXPECT_EQ(world.Find("UICanvasInstructions"), nullptr);
    // The instructions are hidden first and tracking starts after that.
    const std::vector<app::EventKey> expected = {E::E_HideInstructionDialogView,
                                                 E::E_StartImageTracker};
    EXPECT_EQ(uitest::raised, expected);
    // Gone: later swipes reach nobody.
    EXPECT_EQ(Bus().ListenerCount(E::E_Swipe), 0);
}

TEST_F(StartRoadViewsTest, StarMachinesStartAtTheirPhase) {
    // The default state is Idle, so a machine found in StarAnimation was put there by the call
    // under test. With a clip of length 100, a phase in percent and a time in the clip are the
    // same number.
    auto controller = engine::AnimatorController::ParseText(R"({"defaultState": "Idle",
        "states": [{"name": "Idle"},
                   {"name": "StarAnimation", "loop": true, "clip": {"length": 100}}]})");
    ASSERT_TRUE(controller.Ok());
    // Machine i of n starts at i times 100 / n, with the division in whole numbers: for 3 the step
    // is 33, giving 0, 33 and 66, and for 7 it is 14, giving 84 for the last. The row with 0
    // passes an empty list, which the call has to accept.
    const std::vector<std::pair<int, std::vector<float>>> cases = {
        {3, {0, 33, 66}}, {4, {0, 25, 50, 75}}, {7, {0, 14, 28, 42, 56, 70, 84}}, {0, {}}};
    for (const auto& [n, phases] : cases) {
        SCOPED_TRACE(n);
        std::vector<engine::Ref<engine::Animator>> animators;
        for (int i = 0; i < n; ++i) {
            auto* a = world.CreateObject("Star")->AddComponent<engine::Animator>();
            a->controller = controller.Value();
            animators.emplace_back(a);
        }
        app::UIStartMenuView::SetAnimationStartFrame(animators);
        for (int i = 0; i < n; ++i) {
            auto info = animators[static_cast<size_t>(i)]->GetCurrentAnimatorStateInfo();
            EXPECT_TRUE(info.IsName("StarAnimation"));
            // The normalized time is a fraction of the clip, so it is multiplied by the length
            // before comparing: 0.33 times 100 is 33.
            EXPECT_NEAR(info.normalizedTime * info.length, phases[static_cast<size_t>(i)], 1e-3);
        }
    }
}

TEST_F(StartRoadViewsTest, StartMenuPagesStartSiteAndABackThatAsksFirst) {
    world.GetService<engine::Config>().SetDefault(app::UIStartMenuView::SiteSetting,
                                                  "https://example.org/books");
    Watch({E::E_UICanvasHUDShow, E::E_UICanvasStartMenuHide});
    Raise(E::E_UICanvasStartMenuShow);
    Step();
    auto* menu = world.Find("UICanvasStartMenu")->GetComponent<app::UIStartMenuView>();
    ASSERT_TRUE(menu->IsRegistered());
    ASSERT_EQ(menu->pages.size(), 4u);

    // Back asks before quitting: the exit question comes up over the menu and nothing quits;
    // with the question up, back does nothing more.
    Raise(E::E_AppBackButton);
    Step();
    EXPECT_FALSE(world.GetService<engine::Application>().QuitRequested());
    EXPECT_EQ(Count("UICanvasAndroidExitPopUp"), 1);
    // Emptied so that the check below sees only what the second key press logs.
    headless.log.Clear();
    Raise(E::E_AppBackButton);
    EXPECT_FALSE(world.GetService<engine::Application>().QuitRequested());
    EXPECT_TRUE(headless.log.Lines().empty());

    // Every page button walks the menu: next, next, the site, back, back, about, home.
    auto shown = [&] {
        // Gives -1 when no page is active, and the highest index if several are.
        int page = -1;
        for (size_t i = 0; i < menu->pages.size(); ++i) {
            page = menu->pages[i]->ActiveSelf() ? static_cast<int>(i) : page;
        }
        return page;
    };
    EXPECT_EQ(shown(), 0);
    // The exit question is still up, but Press acts on the button itself, so a window in front
    // does not get in the way. The button lists are grouped by the page they lead to, not the page
    // they sit on: entry 0 here goes forward from page 0, and entry 1, used below, goes back from
    // page 2.
    menu->seconsPageButtons[0]->Press();
    EXPECT_EQ(shown(), 1);
    menu->thirtPageButtons[0]->Press();
    EXPECT_EQ(shown(), 2);
    menu->siteButton->Press();
    menu->seconsPageButtons[1]->Press();
    EXPECT_EQ(shown(), 1);
    menu->firstPageButtons[0]->Press();
    EXPECT_EQ(shown(), 0);
    menu->aboutButton->Press();
    EXPECT_EQ(shown(), 3);
    menu->firstPageButtons[1]->Press();
    EXPECT_EQ(shown(), 0);

    const auto& opened = world.GetService<device::UrlOpener>().Opened();
    // Exactly one link in the whole walk, so none of the page buttons opened anything.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/books");

    menu->startButton->Press();
    // The HUD is asked for before the menu goes. Nothing earlier in the test may have raised
    // either event, since the list is never cleared.
    const std::vector<app::EventKey> expected = {E::E_UICanvasHUDShow, E::E_UICanvasStartMenuHide};
    EXPECT_EQ(uitest::raised, expected);
    Step();
    EXPECT_EQ(world.Find("UICanvasStartMenu"), nullptr);
}

TEST_F(StartRoadViewsTest, TheInteractiveHintIsUpOnceWhileItsStateRuns) {
    auto* animator = world.CreateObject("Page")->AddComponent<engine::Animator>();
    app::IneractiveHintActivator activator;
    engine::AnimatorStateInfo state;
    activator.OnStateEnter(*animator, state);
    // Entering twice without leaving must not put up a second hint. The count is taken before any
    // step, so the object exists as soon as the state is entered.
    activator.OnStateEnter(*animator, state);
    EXPECT_EQ(Count("UICanvasInteractiveHint"), 1);
    Step();
    auto* view = world.Find("UICanvasInteractiveHint")->GetComponent<app::BaseView>();
    EXPECT_TRUE(view->IsRegistered());
    activator.OnStateExit(*animator, state);
    Step();
    EXPECT_EQ(world.Find("UICanvasInteractiveHint"), nullptr);
    // Leaving again when the hint is already gone has to do nothing.
    activator.OnStateExit(*animator, state);
}

struct BackCase {
    EventGlobal show;
    std::string name;
    std::vector<std::string> lines; // logged by the mediator's back handler
};

TEST_F(StartRoadViewsTest, MediatorsLogTheirRegistrationAndAnswerBackPerRow) {
    const std::vector<BackCase> cases = {
        {E::E_UICanvasSettingsShow,
         "UICanvasSettings",
         {"UICanvasSettings (UISettingsMediator) onAppBackButton"}},
        {E::E_ShowCreditsView,
         "UICanvasCredits",
         {"UICanvasCredits (UICreditsMediator) onAppBackButton"}},
        {E::E_HintShow, "UICanvasHint", {"HUD onAppBackButton"}},
        {E::E_ShowInstructionDialogView, "UICanvasInstructions", {"Escape Key EVENT DISABLE"}},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Raise(c.show);
        Step();
        auto* mediator = world.Find(c.name)->GetComponent<app::BaseMediator>();
        ASSERT_NE(mediator, nullptr);
        headless.log.Clear();
        // The handler is called directly and not through the back event. Windows from earlier rows
        // are still open, and an event could be answered by one of them instead.
        mediator->onAppBackButton();
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(Logged(line)) << line;
        }
    }

    headless.log.Clear();
    Raise(E::E_UICanvasPopUpShow);
    Step();
    EXPECT_TRUE(Logged("PopUpMediator PreRegister"));
    EXPECT_TRUE(Logged("PopUpMediator OnRegister"));
    Raise(E::E_UICanvasPopUpHide);
    Step();
    EXPECT_TRUE(Logged("PopUpMediator OnRemove"));
    // Exactly once: a removal handled twice would log a second line.
    EXPECT_EQ(headless.log.Count("PopUpMediator OnRemove"), 1);
}

} // namespace
