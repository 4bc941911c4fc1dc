// The whole way in, as a reader takes it: loading screen and menu music, the
// Designed-for-Families notice, closing it, the HUD and the instructions, two page turns, the
// way out of the instructions, tracking, a page found with its scene, the page gone and its
// scene cleared. The input script clicks, drags and moves the synthetic camera.
// With PB_SCREEN_SHOTS=<folder> the notice, the instructions and the HUD over the page are
// written there.
#include "app/ar/ImageTargetController.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/UICanvasInstructionsView.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "tests/scenarios/StartRoad.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ScreenShot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using E = EventGlobal;

struct Seen {
    app::EventKey key;
    double at;
};
std::vector<Seen> seen;
void Record(const app::EventRecord& r) {
    seen.push_back({r.key, engine::World::Current()->GetTime().time});
}

const std::string Script = scenario::AfterStartRoad(R"(
    {"at": 8.0, "type": "camera", "offset": [3.0, 0], "over": 0.3})");

class StartRoadScenario : public scenario::ScriptedRun {
  protected:
    std::vector<app::EventKey> Keys() const {
        std::vector<app::EventKey> out;
        for (const Seen& s : seen) {
            out.push_back(s.key);
        }
        return out;
    }
    double At(EventGlobal e) const {
        for (const Seen& s : seen) {
            if (s.key == app::EventKey(e)) {
                return s.at;
            }
        }
        return -1;
    }
};

TEST_F(StartRoadScenario, FromTheLoadingScreenToAPageAndBack) {
    seen.clear();
    ASSERT_TRUE(Start(Script));
    headless.Step(); // the context starts in the root's first frame
    auto& bus = *app::MainContextView::instance->context->GetDispatcher();
    for (EventGlobal e :
         {E::E_DesignedForFamiliesShow, E::E_DesignedForFamiliesHide,
          E::E_UICanvasLoadingScreenHide, E::E_UIStartMenuShow, E::E_HideInstructionDialogView,
          E::E_StartImageTracker, E::E_EasyARImageTargetFound, E::E_EasyARImageTargetLost,
          E::E_ClearARContent}) {
        bus.AddListener(e, &Record);
    }

    // The notice is the first screen to operate, over the loading screen and its music.
    Until(0.9);
    ASSERT_NE(world.Find("UICanvasLoadingScreen"), nullptr);
    ASSERT_NE(world.Find("UIDesignedForFamilies"), nullptr);
    EXPECT_EQ(app::SFXManager::Instance().lastMusic, "Sounds/main_loop");
    Shot("1-notice.png");

    // Closed: the loading screen goes, the HUD and the instructions come.
    Until(1.9);
    EXPECT_EQ(world.Find("UIDesignedForFamilies"), nullptr);
    EXPECT_EQ(world.Find("UICanvasLoadingScreen"), nullptr);
    ASSERT_NE(world.Find("UICanvasHUD"), nullptr);
    engine::SceneObject* instructions = world.Find("UICanvasInstructions");
    ASSERT_NE(instructions, nullptr);
    auto* pages = instructions->GetComponent<app::UICanvasInstructionsView>();
    EXPECT_EQ(pages->_currentIndex, 0);
    Shot("2-instructions.png");

    Until(2.9);
    EXPECT_EQ(pages->_currentIndex, 1) << "the drag to the left turns to the next page";
    Until(3.9);
    EXPECT_EQ(pages->_currentIndex, 2) << "the third page toggle shows the third page";

    // Out of the instructions: tracking starts and the page is found.
    Until(4.9);
    EXPECT_EQ(world.Find("UICanvasInstructions"), nullptr);
    Until(7.5);
    engine::SceneObject* content = world.Find("ARContent");
    ASSERT_NE(content, nullptr) << "the page's scene is on the page";
    EXPECT_NE(content->FindChild("marker008"), nullptr);
    Shot("3-hud-over-page.png");

    // The page leaves: its scene goes at once, the HUD clears once more a second later.
    Until(10.0);
    EXPECT_EQ(world.Find("ARContent"), nullptr);
    const double lost = At(E::E_EasyARImageTargetLost);
    ASSERT_GT(lost, 8.0);

    const std::vector<app::EventKey> road = {
        E::E_DesignedForFamiliesShow,   E::E_DesignedForFamiliesHide,
        E::E_UICanvasLoadingScreenHide, E::E_UIStartMenuShow,
        E::E_HideInstructionDialogView, E::E_StartImageTracker,
        E::E_EasyARImageTargetFound,    E::E_EasyARImageTargetLost};
    std::vector<app::EventKey> keys = Keys();
    std::vector<app::EventKey> firsts;
    for (const app::EventKey& k : keys) {
        if (std::find(firsts.begin(), firsts.end(), k) == firsts.end() &&
            k != app::EventKey(E::E_ClearARContent)) {
            firsts.push_back(k);
        }
    }
    EXPECT_EQ(firsts, road);
    // The HUD's clear lands in the first frame at or after a second past the last loss.
    double lastLost = 0;
    for (const Seen& e : seen) {
        lastLost = e.key == app::EventKey(E::E_EasyARImageTargetLost) ? e.at : lastLost;
    }
    double hudClear = -1;
    for (const Seen& e : seen) {
        if (hudClear < 0 && e.key == app::EventKey(E::E_ClearARContent) && e.at >= lastLost + 0.5) {
            hudClear = e.at;
        }
    }
    EXPECT_GE(hudClear, lastLost + 1.0 - 1e-6);
    EXPECT_LT(hudClear, lastLost + 1.0 + 1.0 / 30.0 + 1e-6);

    // The log tells the same road.
    const std::vector<std::string> lines = {
        "UICanvasLoadingScreen End", "UICanvasLoadingScreenHideCommand", "UICanvasHUD End",
        "UICanvasInstructions End", "UICanvasInstructionsHideCommand"};
    auto texts = headless.log.Texts();
    auto from = texts.begin();
    for (const std::string& line : lines) {
        from = std::find(from, texts.end(), line);
        EXPECT_NE(from, texts.end()) << line;
    }
    world.GetService<engine::Input>().RemoveSource(&*input);
}

} // namespace
