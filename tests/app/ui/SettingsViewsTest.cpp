// The settings, the credits and the privacy notice: the sound switch and what it stores, every
// button's event or link, the credits' shapes, scrolling and way back, and the notice's.
#include "app/core/FireBaseEventTracking.hpp"
#include "app/ui/RateUsModel.hpp"
#include "app/ui/UICreditsView.hpp"
#include "app/ui/UIPrivacyView.hpp"
#include "app/ui/UISettingsView.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/settings/StoredSettings.hpp"

#include "tests/app/ui/AdultsFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using E = EventGlobal;

// The helpers reach the world's own services, so a value a test stores is the one the window works
// with.
class SettingsViewsTest : public uitest::AdultsTest {
  protected:
    app::UISettingsView* Settings() {
        return Show<app::UISettingsView>(E::E_UICanvasSettingsShow, "UICanvasSettings");
    }
    engine::StoredSettings& Stored() { return world.GetService<engine::StoredSettings>(); }
    // The analytics names recorded so far, through a view's tracker (one per context).
    static const std::vector<std::string>& Analytics(const app::BaseView& view) {
        // The cast is unchecked and relies on every view here carrying this tracker type. The
        // result refers to the live list, so a reference taken before a press also sees what the
        // press adds.
        return static_cast<app::FireBaseEventTracking*>(view.eventTracking)->Recorded();
    }
};

TEST_F(SettingsViewsTest, TheSwitchShowsTheStoredVolume) {
    struct Case {
        float stored;
        bool on;
    };
    // The volume is stored before the window is shown, because each round checks what the window
    // makes of it on opening. Half volume still counts as on; of these values only 0 turns the
    // switch off.
    for (Case c : {Case{1, true}, Case{0.5f, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stored);
        Stored().SetFloat("SFXVolume", c.stored);
        auto* settings = Settings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->musicButton->IsOn(), c.on);
        EXPECT_EQ(settings->toggleOnObject->ActiveSelf(), c.on);
        EXPECT_EQ(settings->toggleOffObject->ActiveSelf(), !c.on);
        // Hiding and stepping removes the window, so the next round opens a new one instead of
        // looking at a switch set earlier.
        Raise(E::E_UICanvasSettingsHide);
        Step();
    }
}

TEST_F(SettingsViewsTest, TheSwitchSetsAndStoresBothVolumesAndTheyLastARestart) {
    auto* settings = Settings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->musicButton->IsOn());
    // 0.7 is neither 0 nor 1, so the checks further down can tell a fixed value of 1 from a
    // restored old volume.
    Stored().SetFloat("SFXMusicVolume", 0.7f);
    // Changing the switch runs the same handler as a tap: it plays the sounds, sets both volumes,
    // stores them and swaps the two pictures.
    settings->musicButton->SetIsOn(false);
    // Both sounds, the switch's first, even though the sound is going off.
    EXPECT_EQ(LastPlayed(2), (std::vector<std::string>{"sound_switch_button", "button_sound"}));
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetVolume(), 0);
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetMusicVolume(), 0);
    EXPECT_TRUE(settings->toggleOffObject->ActiveSelf());
    EXPECT_FALSE(settings->toggleOnObject->ActiveSelf());

    // What a later start reads from the file.
    engine::StoredSettings again(Stored().File());
    // The fallback of 1 is the opposite of what is expected. If a key had not reached the file,
    // the read would give 1 and the check would fail.
    EXPECT_FLOAT_EQ(again.GetFloat("SFXVolume", 1), 0);
    EXPECT_FLOAT_EQ(again.GetFloat("SFXMusicVolume", 1), 0);
    Raise(E::E_UICanvasSettingsHide);
    Step();
    // The old pointer belongs to the window that has just been removed, so it has to be fetched
    // again.
    settings = Settings();
    EXPECT_FALSE(settings->musicButton->IsOn());

    // On again is 1 for both, not the volumes of before.
    settings->musicButton->SetIsOn(true);
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetVolume(), 1);
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetMusicVolume(), 1);
    EXPECT_TRUE(settings->toggleOnObject->ActiveSelf());
}

// All rows run in one world, so whatever a row leaves behind must be cleared or counted before the
// next press.
TEST_F(SettingsViewsTest, EachButtonRaisesItsEventsOrOpensItsLink) {
    struct Case {
        std::string button; // object in the window
        std::vector<EventGlobal> events;
        std::string link;      // empty: none
        std::string analytics; // empty: not checked
        std::string sound;
    };
    const std::vector<Case> cases = {
        {"RateUsButton",
         {},
         "https://store.example/details?id=org.example.book",
         "",
         "secondary_botton"},
        {"CreditsButton",
         {E::E_ShowCreditsView, E::E_UICanvasSettingsHide},
         "",
         "",
         "secondary_botton"},
        {"EmailButton", {E::E_UICanvasEmailShow}, "", "", "secondary_botton"},
        {"PrivacyButton",
         {},
         "https://client.example/privacy-policy",
         "Openclientexampleprivacypolicy",
         "secondary_botton"},
        {"WwwButton",
         {},
         "https://client.example/home",
         "Open_https://client.example/home",
         "secondary_botton"},
        {"PrivacyNoticeButton", {E::E_UIPrivacyShow}, "", "", ""},
        {"CloseButton",
         {E::E_UICanvasStartMenuShow, E::E_UICanvasSettingsHide, E::E_UICanvasCheckRatePopUp},
         "",
         "",
         "exit_button"},
    };
    // Only watched events reach the raised list. This is every event named in the table, so a
    // button that raises another row's event as well fails its own row.
    Watch({E::E_ShowCreditsView, E::E_UICanvasSettingsHide, E::E_UICanvasEmailShow,
           E::E_UIPrivacyShow, E::E_UICanvasStartMenuShow, E::E_UICanvasCheckRatePopUp});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* settings = Settings();
        ASSERT_NE(settings, nullptr);
        const auto& analytics = Analytics(*settings);
        EXPECT_EQ(analytics.back(), "Settings");
        // The hide events that end each round are watched too. Without this they would be counted
        // as raised by the next button.
        uitest::raised.clear();
        // The list of opened links grows over the whole test, so each row compares with the length
        // before its own press.
        const size_t opened = Opened().size();
        engine::SceneObject* button =
            world.Find("UICanvasSettings")->FindChild("Window/" + c.button);
        ASSERT_NE(button, nullptr);
        button->GetComponent<engine::Button>()->Press();
        // The order counts as well: the credits must be asked for before the settings are hidden,
        // and the start menu before the settings go.
        EXPECT_EQ(uitest::raised, std::vector<app::EventKey>(c.events.begin(), c.events.end()));
        if (c.link.empty()) {
            EXPECT_EQ(Opened().size(), opened);
        } else {
            ASSERT_EQ(Opened().size(), opened + 1);
            EXPECT_EQ(Opened().back(), c.link);
        }
        if (!c.analytics.empty()) {
            // The two link buttons name their events differently: the privacy one is reduced to
            // letters, while the other keeps the full address after "Open_".
            EXPECT_EQ(analytics.back(), c.analytics);
        }
        if (!c.sound.empty()) {
            EXPECT_EQ(LastPlayed(), c.sound);
        }
        // Takes down whichever window the button opened. Hiding one that is not up has to do
        // nothing, since each row opens only some of them.
        for (E hide : {E::E_UICanvasSettingsHide, E::E_HideCreditsView, E::E_UICanvasEmailHide,
                       E::E_UIPrivacyHide, E::E_UICanvasStartMenuHide}) {
            Raise(hide);
        }
        Step();
    }
    // The mark comes from the RateUsButton row, the first in the table, and has to outlast all the
    // later ones.
    EXPECT_EQ(Stored().GetInt(app::RateUsModel::ReviewedSetting), 1);
}

TEST_F(SettingsViewsTest, RatingCountsEvenWhenNoStoreOpens) {
    world.GetService<engine::Config>().SetDefault(device::Browser::StoreSetting, "");
    auto* settings = Settings();
    settings->rateUS->Press();
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(Stored().GetInt(app::RateUsModel::ReviewedSetting), 1);
    // With this flag false the rating question is not asked again in the same run; the stored mark
    // does the same for later runs.
    EXPECT_FALSE(app::RateUsModel::isFirstLaunch);
    engine::StoredSettings again(Stored().File());
    EXPECT_EQ(again.GetInt(app::RateUsModel::ReviewedSetting), 1);
}

TEST(SettingsNames, ThePrivacyEventNameKeepsTheLettersAfterTheScheme) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://client.example/privacy-policy", "Openclientexampleprivacypolicy"},
        {"http://a1.b2/c?d=3", "Openabcd"},
        {"no-scheme.example", "Opennoschemeexample"},
        {"", "Open"},
    };
    for (const auto& [address, name] : cases) {
        EXPECT_EQ(app::UISettingsView::PrivacyEventName(address), name) << address;
    }
}

TEST_F(SettingsViewsTest, TheCreditsArePlacedForTheScreenShape) {
    struct Case {
        int width, height;
        float titleY, contentHeight;
    };
    // Height over width is about 2.165 in the first two rows, 2.056 in the third and 1.778 in the
    // next two. 1080 x 2340 is 2.167, close to the first pair, yet it shares its numbers with 1080
    // x 1440, so a near shape is not enough to get the same placement.
    const Case cases[] = {
        {1125, 2436, -2450, 10100}, {750, 1624, -2450, 10100}, {1440, 2960, -2300, 9680},
        {1080, 1920, -1950, 9300},  {720, 1280, -1950, 9300},  {1080, 2340, -1700, 8400},
        {1080, 1440, -1700, 8400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The size is set before the credits come up, and each round shows a new view, so this
        // covers placement on opening and not a resize of open credits.
        world.GetService<engine::Screen>().SetSize(c.width, c.height);
        auto* credits = Show<app::UICreditsView>(E::E_ShowCreditsView, "UICanvasCredits");
        ASSERT_NE(credits, nullptr);
        // Exact comparison works here because these whole numbers are held exactly in a float.
        EXPECT_EQ(credits->textTitle->anchoredPosition.y, c.titleY);
        EXPECT_EQ(credits->content->sizeDelta.y, c.contentHeight);
        Raise(E::E_HideCreditsView);
        Step();
    }
}

TEST_F(SettingsViewsTest, TheCreditsScrollAndAlwaysReturnToTheSettings) {
    Watch({E::E_UICanvasSettingsShow, E::E_HideCreditsView, E::E_UICanvasStartMenuShow});
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        uitest::raised.clear();
        auto* credits = Show<app::UICreditsView>(E::E_ShowCreditsView, "UICanvasCredits");
        ASSERT_NE(credits, nullptr);
        // The scroll is measured from wherever the panel starts. 50 units in 2 seconds is 25 a
        // second, and the tolerance of 1 allows for the length of a frame.
        const float y = credits->contentPanel->anchoredPosition.y;
        headless.StepSeconds(2);
        EXPECT_NEAR(credits->contentPanel->anchoredPosition.y - y, 50, 1);
        if (byKey) {
            Raise(E::E_AppBackButton);
        } else {
            credits->closeButton->Press();
        }
        EXPECT_EQ(LastPlayed(), "exit_button");
        // The two steps lie on either side of the delay: 0.07 s is before it, and 0.07 + 0.05 =
        // 0.12 s is after it. The sound does not wait and is checked first.
        headless.StepSeconds(0.07);
        EXPECT_TRUE(uitest::raised.empty()) << "not before 0.1 s";
        headless.StepSeconds(0.05);
        // The settings are asked for before the credits are hidden.
        const std::vector<app::EventKey> back = {E::E_UICanvasSettingsShow, E::E_HideCreditsView};
        EXPECT_EQ(uitest::raised, back);
        Step();
        EXPECT_EQ(Count("UICanvasCredits"), 0);
        EXPECT_EQ(Count("UICanvasSettings"), 1);
        Raise(E::E_UICanvasSettingsHide);
        Step();
    }
}

TEST_F(SettingsViewsTest, CreditsHiddenWhileClosingRaiseNothingLater) {
    Watch({E::E_UICanvasSettingsShow});
    auto* credits = Show<app::UICreditsView>(E::E_ShowCreditsView, "UICanvasCredits");
    credits->closeButton->Press();
    // This hide arrives within the 0.1 s between the press and the delayed events. Half a second
    // later nothing may have been raised, so the pending return must end with the view, and its
    // back key listener with it.
    Raise(E::E_HideCreditsView);
    headless.StepSeconds(0.5);
    EXPECT_TRUE(uitest::raised.empty());
    EXPECT_EQ(Bus().ListenerCount(E::E_AppBackButton), 0);
}

TEST_F(SettingsViewsTest, ThePrivacyNoticeClosesAndBackClosesOnlyTheFrontScreen) {
    Watch({E::E_UIPrivacyHide, E::E_UICanvasStartMenuShow, E::E_UICanvasSettingsHide});
    auto* privacy = Show<app::UIPrivacyView>(E::E_UIPrivacyShow, "UIPrivacy");
    ASSERT_NE(privacy, nullptr);
    privacy->closeButton->Press();
    EXPECT_EQ(LastPlayed(), "exit_button");
    Step();
    EXPECT_EQ(Count("UIPrivacy"), 0);

    // Over the settings, the back key closes the notice and leaves the settings up.
    ASSERT_NE(Settings(), nullptr);
    ASSERT_NE(Show<app::UIPrivacyView>(E::E_UIPrivacyShow, "UIPrivacy"), nullptr);
    // The notice closed above has already put its hide event in the list.
    uitest::raised.clear();
    Raise(E::E_AppBackButton);
    Step();
    // The settings' hide event is watched too, so a key press that reached both screens would show
    // up here as a second entry.
    EXPECT_EQ(uitest::raised, std::vector<app::EventKey>{E::E_UIPrivacyHide});
    EXPECT_EQ(Count("UIPrivacy"), 0);
    EXPECT_EQ(Count("UICanvasSettings"), 1);
    // Then it reaches the settings.
    Raise(E::E_AppBackButton);
    Step();
    EXPECT_EQ(Count("UICanvasSettings"), 0);
    EXPECT_EQ(Count("UICanvasStartMenu"), 1);
}

} // namespace
