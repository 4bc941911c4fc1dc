// A song page's panel over the camera view, headless: countdown, then two lines of the lyric with
// the highlight moving as the song plays, the HUD's buttons aside; the page goes and the song and
// the panel go with it. With PB_SCREEN_SHOTS=<folder> the frames are written there.
#include "app/ar/UIHUDView.hpp"
#include "app/page_behaviours/CharacterUIKaraoke.hpp"
#include "app/page_behaviours/KaraokeText.hpp"
#include "app/page_behaviours/TimerKaraoke.hpp"
#include "app/page_behaviours/UIMusicalView.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using app::EventGlobal;

class SongPanelScenario : public uitest::ScreenTest {
  protected:
    void Shot(const std::string& name) {
        auto& renderer = world.GetService<engine::Renderer>();
        renderer.RenderFrame();
        engine::Texture frame = renderer.ReadFrame();
        EXPECT_EQ(frame.width, 360);
        if (const char* shots = std::getenv("PB_SCREEN_SHOTS")) {
            EXPECT_TRUE(engine::WritePng(frame, std::string(shots) + "/" + name + ".png").Ok());
        }
    }
};

TEST_F(SongPanelScenario, CountdownSingingAndTheEnd) {
    world.GetService<engine::Screen>().SetSize(360, 640);
    world.CreateObject("Camera")->AddComponent<engine::Camera>();
    Raise(EventGlobal::E_UICanvasHUDShow);
    Step();
    auto* hud = world.Find("UICanvasHUD")->GetComponent<app::UIHUDView>();
    ASSERT_NE(hud, nullptr);

    auto page =
        world.GetService<engine::Assets>().LoadTemplate("Prefabs/ARContent/Songs/hop_little_frog");
    ASSERT_TRUE(page.Ok()) << page.ErrorText();
    engine::SceneObject* panel = engine::Instantiate(world, **page, nullptr);
    ASSERT_NE(panel, nullptr);
    Step();
    auto* karaoke = panel->GetComponentsInChildren<app::KaraokeText>().front();
    engine::Text* lines = karaoke->karaokeText.front().Get();
    auto* countdown = panel->GetComponentsInChildren<app::TimerKaraoke>(true).front();
    engine::SceneObject* bubble = countdown->obj.Get();
    ASSERT_NE(bubble, nullptr);
    auto* number = bubble->GetComponentsInChildren<engine::Text>().front();
    EXPECT_FALSE(hud->photoButton->Object().ActiveSelf());

    // 3, 2, 1, with no word sung yet.
    std::vector<std::string> counted;
    while (world.GetTime().time < 3.5) {
        Step();
        if (bubble->ActiveSelf() && (counted.empty() || counted.back() != number->text)) {
            counted.push_back(number->text);
            Shot("song_countdown_" + number->text);
        }
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_FALSE(bubble->ActiveSelf());
    EXPECT_EQ(karaoke->endChar, 0);

    // Singing: two lines at a time, the highlight grows and moves on to the next pair.
    std::vector<int> ends;
    for (double at : {5.1, 6.1, 9.1, 13.1}) {
        headless.StepSeconds(at - world.GetTime().time);
        ends.push_back(karaoke->endChar);
        EXPECT_EQ(std::count(lines->text.begin(), lines->text.end(), '\n'), 1) << lines->text;
        EXPECT_NE(lines->text.find("<color=#FFC93CFF>"), std::string::npos) << lines->text;
        Shot("song_singing_" + std::to_string(static_cast<int>(at)));
    }
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
    EXPECT_LT(ends.front(), ends.back());
    EXPECT_NE(lines->text.find("moon above the pond"), std::string::npos) << lines->text;

    // The page is lost: its content goes, the song stops, the HUD's buttons come back.
    engine::AudioSource* song = karaoke->AudioS.Get();
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->IsPlaying());
    world.Destroy(panel);
    Raise(EventGlobal::E_ClearARContent);
    Step();
    EXPECT_EQ(world.Find("UIKaraokePanel"), nullptr);
    EXPECT_TRUE(hud->photoButton->Object().ActiveSelf());
    Shot("song_gone");
}

// A musical toy's panel: in after its delay, each button plays and vibrates, finish closes it.
TEST_F(SongPanelScenario, AMusicalToyPanel) {
    world.GetService<engine::Screen>().SetSize(360, 640);
    engine::SceneObject* camera = world.CreateObject("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::AudioListener>();
    auto toy =
        world.GetService<engine::Assets>().LoadTemplate("Prefabs/ARContent/Toys/animal_band");
    ASSERT_TRUE(toy.Ok()) << toy.ErrorText();
    engine::SceneObject* root = engine::Instantiate(world, **toy, nullptr);
    ASSERT_NE(root, nullptr);
    Step();
    auto* view = root->GetComponent<app::UIMusicalView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->buttonsPanel->ActiveSelf());
    headless.StepSeconds(1.1);
    ASSERT_TRUE(view->buttonsPanel->ActiveSelf());
    headless.StepSeconds(0.6); // the slide-in
    Shot("toy_panel");
    ASSERT_EQ(view->musicalButtons.size(), 3u);
    for (const auto& button : view->musicalButtons) {
        button->button()->Press();
    }
    EXPECT_EQ(world.GetService<engine::Input>().VibrationCount(), 3);
    EXPECT_FALSE(Logged("Not found"));
    view->finishButton->Press();
    EXPECT_FALSE(view->buttonsPanel->ActiveSelf());
}

} // namespace
