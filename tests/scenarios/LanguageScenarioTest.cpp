// The start road in English, then the HUD's language button, the pop-up, Polish: the HUD
// changes at once, the start menu opens (the first close after installation) and every screen
// opened afterwards speaks Polish. The input script clicks as a reader would.
// With PB_SCREEN_SHOTS=<folder> the HUD, the pop-up and the Polish screens are written there.
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/localization/LocalizeUIText.hpp"
#include "app/sound/SFXManager.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Text.hpp"
#include "tests/scenarios/StartRoad.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using E = app::EventGlobal;

// After the start road, screen pixels (720 x 1280, bottom-left origin): the HUD's language
// button, "Polski", the start menu's Start, the HUD's instructions button.
const std::string Script = scenario::AfterStartRoad(R"(
    {"at": 6.0, "type": "click", "pos": [187, 1200]},
    {"at": 7.0, "type": "click", "pos": [360, 740]},
    {"at": 8.0, "type": "click", "pos": [360, 613]},
    {"at": 9.0, "type": "click", "pos": [647, 1200]})");

int announced = 0;
void Announced(const app::EventRecord&) {
    ++announced;
}

class LanguageScenario : public scenario::ScriptedRun {
  protected:
    engine::Localization& Layer() { return world.GetService<engine::Localization>(); }

    // Every localized text of the screen shows its key's text in `code`; there is at least one.
    void ExpectSpeaks(const char* screen, const char* code) {
        SCOPED_TRACE(screen);
        engine::SceneObject* root = world.Find(screen);
        ASSERT_NE(root, nullptr);
        const engine::LocalizationTable& table = Layer().Table();
        const auto column = static_cast<size_t>(table.LanguageIndex(code));
        auto texts = root->GetComponentsInChildren<app::LocalizeUIText>();
        EXPECT_FALSE(texts.empty());
        for (app::LocalizeUIText* t : texts) {
            int row = table.Find(t->localizeKey);
            ASSERT_GE(row, 0) << t->localizeKey;
            std::string want = table.Cell(static_cast<size_t>(row), column);
            for (size_t at; (at = want.find("<br>")) != std::string::npos;) {
                want.replace(at, 4, "\n");
            }
            EXPECT_EQ(t->_textComponent->GetText(), want) << t->Object().Name();
        }
    }
};

TEST_F(LanguageScenario, ThePopUpTurnsTheWholeInterfacePolish) {
    ASSERT_TRUE(Start(Script));
    headless.Step();
    auto& bus = *app::MainContextView::instance->context->GetDispatcher();
    announced = 0;
    bus.AddListener(E::E_OnLanguageChanged, &Announced);

    Until(5.9);
    ASSERT_EQ(world.Find("UICanvasInstructions"), nullptr);
    ExpectSpeaks("UICanvasHUD", "EN");
    Shot("1-hud-english.png");

    Until(6.9);
    ASSERT_NE(world.Find("UILanguagePopUp"), nullptr) << "the HUD's language button opens it";
    Shot("2-language-pop-up.png");

    Until(7.2);
    EXPECT_EQ(Layer().CurrentLanguage(), "PL");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(world.Find("UILanguagePopUp"), nullptr);
    ExpectSpeaks("UICanvasHUD", "PL");
    ExpectSpeaks("UICanvasStartMenu", "PL");
    EXPECT_EQ(world.GetService<engine::StoredSettings>().GetInt("StartLanguage_"), 1);
    const auto& sounds = app::SFXManager::Instance().sfxEfectstarted;
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                            [](const auto& s) { return s.name == "Sounds/exit_button"; }));
    Shot("3-start-menu-polish.png");

    Until(8.9);
    EXPECT_EQ(world.Find("UICanvasStartMenu"), nullptr) << "Start leads back to the camera";
    Shot("4-hud-polish.png");
    Until(9.9);
    ExpectSpeaks("UICanvasInstructions", "PL");
    Shot("5-instructions-polish.png");

    // Every other screen opened from now on.
    struct Later {
        E show;
        const char* screen;
    };
    const Later later[] = {{E::E_UICanvasSettingsShow, "UICanvasSettings"},
                           {E::E_ShowCreditsView, "UICanvasCredits"},
                           {E::E_UICanvasEmailShow, "UICanvasEmail"},
                           {E::E_UICanvasAndroidExitPopUpShow, "UICanvasAndroidExitPopUp"},
                           {E::E_UICanvasUpdatePopUpShow, "UICanvasUpdatePopUp"},
                           {E::E_UICanvasConnectionLostPopUpShow, "UICanvasConnectionLostPopUp"},
                           {E::E_UICanvasISBNPopUpShow, "UICanvasISBNPopUp"},
                           {E::E_UIPrivacyShow, "UIPrivacy"},
                           {E::E_UIEmailSentShow, "UICanvasEmailSent"},
                           {E::E_HintShow, "UICanvasHint"},
                           {E::E_ShowParentGateView, "UICanvasParentGate"},
                           {E::E_LanguageShow, "UILanguagePopUp"}};
    for (const Later& l : later) {
        bus.Dispatch(l.show);
        headless.Step();
        ExpectSpeaks(l.screen, "PL");
        Shot(std::string("6-") + l.screen + ".png");
    }
    EXPECT_FALSE(headless.log.Contains("NO TEXT"));
    EXPECT_FALSE(headless.log.Contains("NO LOCALIZATION KEY"));
    world.GetService<engine::Input>().RemoveSource(&*input);
}

} // namespace
