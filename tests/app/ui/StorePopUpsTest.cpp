// The rating question and its rule, the exit question, the book pop-up whose link goes through
// the parent gate, and the two notices.
#include "app/ui/RateUsModel.hpp"
#include "app/ui/UICanvasAndroidExitPopUpView.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "app/ui/UIRatePopUpView.hpp"
#include "app/ui/UISBNPopUpView.hpp"
#include "app/ui/UISettingsView.hpp"
#include "engine/platform/Application.hpp"
#include "engine/settings/StoredSettings.hpp"

#include "tests/app/ui/AdultsFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using app::RateUsModel;
using E = EventGlobal;

// The rating rule uses static state in RateUsModel as well as stored settings, so tests that
// depend on it set up both.
class StorePopUpsTest : public uitest::AdultsTest {
  protected:
    engine::StoredSettings& Stored() { return world.GetService<engine::StoredSettings>(); }
    bool Quit() { return world.GetService<engine::Application>().QuitRequested(); }
    // Each call counts one page towards the rating question.
    void ShowPages(int n) {
        for (int i = 0; i < n; ++i) {
            RateUsModel::PageSceneShown();
        }
    }
    // Passes the open gate by holding its picture.
    void PassGate() {
        // The gate chooses which picture must be held, so the helper reads the choice and presses
        // that one. A failed ASSERT here leaves only this helper, and the calling test goes on.
        auto* gate = ViewOf<app::UIParentGateView>("UICanvasParentGate");
        ASSERT_NE(gate, nullptr);
        switch (gate->selectedPictureType) {
        case app::UIParentGateView::PictureTypes::SUN:
            gate->SunOnPointerDown();
            break;
        case app::UIParentGateView::PictureTypes::STAR:
            gate->StarOnPointerDown();
            break;
        default:
            gate->MoonOnPointerDown();
            break;
        }
        // The picture is never released; 3.1 seconds of holding is enough for the gate to open.
        headless.StepSeconds(3.1);
    }
};

TEST_F(StorePopUpsTest, TheRateCheckAsksOnlyWhenDue) {
    struct Case {
        std::string what;
        int pages;
        bool reviewed;
        bool answeredThisRun;
        bool asks;
    };
    // The question is due from the third page, if no review is stored and nothing was answered in
    // this run. Each refusing row breaks one condition: 2 pages is one short, and 5 pages do not
    // help once a review is stored.
    const std::vector<Case> cases = {
        {"three pages, never reviewed", 3, false, false, true},
        {"two pages are not enough", 2, false, false, false},
        {"reviewed before", 5, true, false, false},
        {"answered in this run", 3, false, true, false},
        {"no page yet", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page count is static and would carry over from the row before. It is reset first,
        // then the stored mark and the flag are set, and only then are the pages counted.
        RateUsModel::Reset();
        Stored().DeleteKey(RateUsModel::ReviewedSetting);
        if (c.reviewed) {
            Stored().SetInt(RateUsModel::ReviewedSetting, 1);
        }
        RateUsModel::isFirstLaunch = !c.answeredThisRun;
        ShowPages(c.pages);
        headless.log.Clear();
        Raise(E::E_UICanvasCheckRatePopUp);
        Step();
        EXPECT_EQ(Count("UICanvasRatePopUp"), c.asks ? 1 : 0);
        // The command logs its line whether or not it asks, which shows that the check ran in the
        // rows where no question appears.
        EXPECT_TRUE(Logged("UICanvasCheckRatePopUpCommand"));
        Raise(E::E_UICanvasRatePopUpHide);
        Step();
    }
}

TEST_F(StorePopUpsTest, TheRateAnswersAndTheirSounds) {
    struct Case {
        std::string answer;
        std::string sound;
        bool storeOpened;
    };
    // Only "go" opens the store and stores the review. The other two answers leave the review
    // unset but still count as an answer for this run.
    const std::vector<Case> cases = {
        {"go", "secondary_botton", true},
        {"exit", "exit_button", false},
        {"back key", "menu_dissapear", false},
    };
    Watch({E::E_UICanvasRatePopUpHide});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Clears what the last answer left behind; after "go" the stored mark would otherwise make
        // the later answers look like reviews.
        RateUsModel::Reset();
        Stored().DeleteKey(RateUsModel::ReviewedSetting);
        uitest::raised.clear();
        auto* rate = Show<app::UIRatePopUpView>(E::E_UICanvasRatePopUpShow, "UICanvasRatePopUp");
        ASSERT_NE(rate, nullptr);
        const size_t opened = Opened().size();
        if (c.answer == "go") {
            rate->go->Press();
        } else if (c.answer == "exit") {
            rate->exit->Press();
        } else {
            Raise(E::E_AppBackButton);
        }
        EXPECT_EQ(LastPlayed(), c.sound);
        EXPECT_FALSE(RateUsModel::isFirstLaunch);
        EXPECT_EQ(uitest::raised, std::vector<app::EventKey>{E::E_UICanvasRatePopUpHide});
        EXPECT_EQ(Opened().size(), opened + (c.storeOpened ? 1 : 0));
        EXPECT_EQ(RateUsModel::WasReviewed(world), c.storeOpened);
        if (c.storeOpened) {
            EXPECT_EQ(Opened().back(), "https://store.example/details?id=org.example.book");
        }
        Step();
        EXPECT_EQ(Count("UICanvasRatePopUp"), 0);
        // Asked once: the check fails for the rest of the run.
        ShowPages(3);
        Raise(E::E_UICanvasCheckRatePopUp);
        Step();
        EXPECT_EQ(Count("UICanvasRatePopUp"), 0);
    }
}

TEST_F(StorePopUpsTest, LeavingTheSettingsAsksOverTheStartMenuWhenDue) {
    ShowPages(3);
    auto* settings = Show<app::UISettingsView>(E::E_UICanvasSettingsShow, "UICanvasSettings");
    ASSERT_NE(settings, nullptr);
    // One press does three things: it brings up the start menu, hides the settings and runs the
    // rating check, which is due after the three pages above.
    settings->closeButton->Press();
    Step();
    EXPECT_EQ(Count("UICanvasSettings"), 0);
    EXPECT_EQ(Count("UICanvasStartMenu"), 1);
    EXPECT_EQ(Count("UICanvasRatePopUp"), 1);
    // The menu's back key waits for the question in front of it.
    Raise(E::E_AppBackButton);
    Step();
    EXPECT_EQ(Count("UICanvasRatePopUp"), 0);
    // If the same key press had also reached the menu, its exit question would be up now.
    EXPECT_EQ(Count("UICanvasAndroidExitPopUp"), 0);
}

TEST_F(StorePopUpsTest, ExitLeavesAndStayStays) {
    auto* exit = Show<app::UICanvasAndroidExitPopUpView>(E::E_UICanvasAndroidExitPopUpShow,
                                                         "UICanvasAndroidExitPopUp");
    ASSERT_NE(exit, nullptr);
    Raise(E::E_AppBackButton);
    Step();
    EXPECT_EQ(Count("UICanvasAndroidExitPopUp"), 1) << "back does nothing here";
    // Here back is the button that stays in the app, and Exit, with a capital, is the one that
    // quits.
    exit->back->Press();
    EXPECT_EQ(LastPlayed(), "button_sound");
    Step();
    EXPECT_FALSE(Quit());
    EXPECT_EQ(Count("UICanvasAndroidExitPopUp"), 0);

    // The first window is gone, so the pointer is taken from a new one.
    exit = Show<app::UICanvasAndroidExitPopUpView>(E::E_UICanvasAndroidExitPopUpShow,
                                                   "UICanvasAndroidExitPopUp");
    exit->Exit->Press();
    EXPECT_TRUE(Quit());
}

TEST_F(StorePopUpsTest, TheBookLinkGoesThroughTheGate) {
    Watch({E::E_UICanvaISBNsPopUpHide, E::E_ShowParentGateView, E::E_OpenISBNwww});
    auto* book = Show<app::UISBNPopUpView>(E::E_UICanvasISBNPopUpShow, "UICanvasISBNPopUp");
    ASSERT_NE(book, nullptr);
    book->www->Press();
    // The pop-up is hidden before the gate is shown, so the gate does not open over it.
    const std::vector<app::EventKey> asked = {E::E_UICanvaISBNsPopUpHide, E::E_ShowParentGateView};
    EXPECT_EQ(uitest::raised, asked);
    Step();
    EXPECT_EQ(Count("UICanvasISBNPopUp"), 0);
    EXPECT_TRUE(Opened().empty()) << "nothing opens before the gate is passed";
    auto* gate = ViewOf<app::UIParentGateView>("UICanvasParentGate");
    ASSERT_NE(gate, nullptr);
    // The gate carries the event to raise once it is passed. That is how the same gate can lead to
    // this link here and to the settings elsewhere.
    EXPECT_EQ(gate->endEvent, E::E_OpenISBNwww);
    PassGate();
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened().back(), "https://publisher.example/");
    EXPECT_TRUE(Logged("ISBNPopUpWWWCommand End"));
    EXPECT_EQ(Count("UICanvasParentGate"), 0);
    EXPECT_EQ(Count("UICanvasSettings"), 0) << "the gate led to the link, not the settings";

    // Cancelled: no pop-up is left, nothing opens.
    book = Show<app::UISBNPopUpView>(E::E_UICanvasISBNPopUpShow, "UICanvasISBNPopUp");
    book->www->Press();
    Step();
    ViewOf<app::UIParentGateView>("UICanvasParentGate")->closeButton->Press();
    headless.StepSeconds(0.5);
    EXPECT_EQ(Count("UICanvasParentGate"), 0);
    EXPECT_EQ(Count("UICanvasISBNPopUp"), 0);
    EXPECT_EQ(Count("UICanvasStartMenu"), 0);
    // Still the one link from the first time through: cancelling the gate adds nothing.
    EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(StorePopUpsTest, TheBookPopUpClosesHalfASecondAfterBack) {
    Watch({E::E_UICanvaISBNsPopUpHide});
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        uitest::raised.clear();
        auto* book = Show<app::UISBNPopUpView>(E::E_UICanvasISBNPopUpShow, "UICanvasISBNPopUp");
        ASSERT_NE(book, nullptr);
        if (byKey) {
            Raise(E::E_AppBackButton);
        } else {
            book->closeButton->Press();
        }
        EXPECT_EQ(LastPlayed(), "exit_button");
        // The steps lie on either side of the half second: 0.45 s is too early and 0.45 + 0.1 =
        // 0.55 s is past it. The sound is checked before them because it plays at once.
        headless.StepSeconds(0.45);
        EXPECT_TRUE(uitest::raised.empty());
        headless.StepSeconds(0.1);
        EXPECT_EQ(uitest::raised, std::vector<app::EventKey>{E::E_UICanvaISBNsPopUpHide});
        Step();
        EXPECT_EQ(Count("UICanvasISBNPopUp"), 0);
    }
}

TEST_F(StorePopUpsTest, TheNoticesPlayTheirSoundsAndCloseOnOk) {
    struct Case {
        E show;
        std::string name;
        std::string opening;
        std::string closing; // empty: none
    };
    // The two notices differ in their sounds: the update notice has no closing sound listed, so
    // for that row nothing is checked after the press.
    const Case cases[] = {
        {E::E_UICanvasUpdatePopUpShow, "UICanvasUpdatePopUp", "window_appear", ""},
        {E::E_UICanvasConnectionLostPopUpShow, "UICanvasConnectionLostPopUp", "open_window_1",
         "close_window_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raise(c.show);
        Step();
        ASSERT_EQ(Count(c.name), 1);
        EXPECT_EQ(LastPlayed(), c.opening);
        // The button is found by its path in the window, so both notices must keep an OkButton
        // under Window.
        world.Find(c.name)->FindChild("Window/OkButton")->GetComponent<engine::Button>()->Press();
        Step();
        EXPECT_EQ(Count(c.name), 0);
        if (!c.closing.empty()) {
            EXPECT_EQ(LastPlayed(), c.closing);
        }
    }
}

} // namespace
