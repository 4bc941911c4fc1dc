// The language pop-up: five buttons switch the interface, announce the change and close it;
// the first close after installation opens the start menu.
#include "app/ui/UILanguageView.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::EventGlobal;
using E = EventGlobal;

// Each test opens the pop-up by its event, presses one of the view's buttons and reads the
// language layer, the stored settings and the recorded events.
class LanguagePopUpTest : public uitest::ScreenTest {
  protected:
    engine::Localization& Layer() { return world.GetService<engine::Localization>(); }
    // The view belongs to the scene, so the reference is good only until the frame after the
    // pop-up closes. Open it again for another press.
    app::UILanguageView& Open() {
        Raise(E::E_LanguageShow);
        engine::SceneObject* popUp = world.Find("UILanguagePopUp");
        EXPECT_NE(popUp, nullptr);
        return *popUp->GetComponent<app::UILanguageView>();
    }
    int Heard(EventGlobal e) const {
        return static_cast<int>(std::count(uitest::raised.begin(), uitest::raised.end(), e));
    }
};

struct ButtonCase {
    // A pointer to a member rather than to a button, because the table is built before any pop-up
    // exists. Each round applies it to the view just opened.
    engine::Ref<engine::Button> app::UILanguageView::*button;
    const char* code;
    const char* title; // the pop-up's own title in that language
};

TEST_F(LanguagePopUpTest, EachButtonSwitchesAnnouncesClosesAndOpensTheStartMenuTheFirstTime) {
    // English is the starting language and comes last, so every press is a real change. Slovak and
    // Czech share the title "Jazyk", and with Italian between them the title still has to change
    // each time.
    const ButtonCase cases[] = {{&app::UILanguageView::polButton, "PL", "Język"},
                                {&app::UILanguageView::sloButton, "SK", "Jazyk"},
                                {&app::UILanguageView::itaButton, "IT", "Lingua"},
                                {&app::UILanguageView::czeButton, "CS", "Jazyk"},
                                {&app::UILanguageView::engButton, "EN", "Language"}};
    Watch({E::E_OnLanguageChanged, E::E_LanguageHide, E::E_UICanvasStartMenuShow});
    bool first = true;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.code);
        uitest::raised.clear();
        app::UILanguageView& view = Open();
        auto* title = world.Find("UILanguagePopUp")->FindChild("Window")->FindChild("Title");
        (view.*c.button)->Press();
        EXPECT_EQ(Layer().CurrentLanguage(), c.code);
        EXPECT_EQ(title->GetComponent<engine::Text>()->GetText(), c.title)
            << "the open pop-up follows at once";
        // NOTE: the hide command runs (and opens the menu) before the hide's listeners hear it.
        EXPECT_EQ(uitest::raised,
                  (first ? std::vector<app::EventKey>{E::E_OnLanguageChanged,
                                                      E::E_UICanvasStartMenuShow, E::E_LanguageHide}
                         : std::vector<app::EventKey>{E::E_OnLanguageChanged, E::E_LanguageHide}));
        Step();
        EXPECT_EQ(Count("UILanguagePopUp"), 0);
        // Set by the first close and still 1 after the later ones. It is what keeps the start menu
        // from opening again.
        EXPECT_EQ(world.GetService<engine::StoredSettings>().GetInt("StartLanguage_"), 1);
        first = false;
    }
    EXPECT_EQ(
        world.GetService<engine::StoredSettings>().GetString(engine::Localization::LanguageSetting),
        "EN");
}

TEST_F(LanguagePopUpTest, CloseChangesNoLanguageButCountsAsTheFirstClose) {
    Watch({E::E_OnLanguageChanged, E::E_LanguageHide, E::E_UICanvasStartMenuShow});
    app::UILanguageView& view = Open();
    view.closeButton->Press();
    EXPECT_EQ(Layer().CurrentLanguage(), "EN");
    EXPECT_EQ(Heard(E::E_OnLanguageChanged), 0);
    EXPECT_EQ(Heard(E::E_UICanvasStartMenuShow), 1);
    // Closing without a choice must store none, although the close itself still counts as the
    // first one.
    EXPECT_FALSE(
        world.GetService<engine::StoredSettings>().HasKey(engine::Localization::LanguageSetting));
}

TEST_F(LanguagePopUpTest, TheCurrentLanguageAgainStillAnnouncesAndCloses) {
    Watch({E::E_OnLanguageChanged, E::E_LanguageHide});
    // English is already current here, so the announcement can't depend on the language having
    // changed.
    Open().engButton->Press();
    EXPECT_EQ(Heard(E::E_OnLanguageChanged), 1);
    EXPECT_EQ(Heard(E::E_LanguageHide), 1);
}

TEST_F(LanguagePopUpTest, ASecondPressWhileClosingIsIgnored) {
    Watch({E::E_OnLanguageChanged, E::E_LanguageHide});
    app::UILanguageView& view = Open();
    view.polButton->Press();
    // No frame has passed since the first press, so the pop-up still exists and its buttons can be
    // pressed. The last of them shows that closing is locked as well as choosing.
    for (auto button : {&app::UILanguageView::engButton, &app::UILanguageView::czeButton,
                        &app::UILanguageView::closeButton}) {
        EXPECT_FALSE((view.*button)->interactable);
        (view.*button)->Press();
    }
    EXPECT_EQ(Layer().CurrentLanguage(), "PL");
    EXPECT_EQ(Heard(E::E_OnLanguageChanged), 1);
    EXPECT_EQ(Heard(E::E_LanguageHide), 1);
}

TEST_F(LanguagePopUpTest, ALanguageWithoutTextsIsRefusedButThePopUpStillAnnouncesAndCloses) {
    // The table has a CS column whose only cell is empty, so the language is known by its code but
    // has no texts.
    Layer().SetTable(
        engine::LocalizationTable::Parse("key,EN,CS\nlanguage.title,Language,\n", "test.csv"));
    Watch({E::E_OnLanguageChanged, E::E_LanguageHide});
    Open().czeButton->Press();
    EXPECT_EQ(Layer().CurrentLanguage(), "EN");
    EXPECT_TRUE(Logged("localization: no texts in the language \"CS\"; staying in EN"));
    // The announcement goes out even though English stays, so a listener must read the current
    // language and not assume a new one.
    EXPECT_EQ(Heard(E::E_OnLanguageChanged), 1);
    EXPECT_EQ(Heard(E::E_LanguageHide), 1);
}

TEST_F(LanguagePopUpTest, TheBackKeyLeavesThePopUpOpen) {
    Open();
    Raise(E::E_AppBackButton);
    // A removal would show only after a frame, so the count without this step would prove nothing.
    Step();
    EXPECT_EQ(Count("UILanguagePopUp"), 1);
}

} // namespace
