#include "app/sound/SFXManager.hpp"

#include "app/core/MainScene.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioClip.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The registry and clips the application ships: every key the screens ask for has a clip, the
// effects are short and the menu music loops without a jump.
TEST(ShippedSoundsTest, EveryKeyNamesAClipOfTheRightLength) {
    pbtest::HeadlessWorld headless;
    auto& assets = headless.world.GetService<engine::Assets>();
    assets.SetRoot(std::filesystem::path(PB_SOURCE_DIR) / "assets");
    // The manager reads the registry of the running context's world.
    app::BuildMainScene(headless.world);
    headless.Step();
    headless.log.Clear();
    app::SFXManager sfx;
    const char* effects[] = {
        "window_appear",     "settings_window_appear", "open_window_1", "close_window_1",
        "exit_button",       "secondary_botton",       "button_sound",  "sound_switch_button",
        "send_button",       "camera_button",          "main_button",   "menu_dissapear",
        "UIpressConfirming", "UIpressNegative"};
    for (const char* key : effects) {
        SCOPED_TRACE(key);
        auto clip = assets.Load<engine::AudioClip>(sfx.GetValue(key));
        ASSERT_TRUE(clip.Ok()) << clip.ErrorText();
        EXPECT_GE((*clip)->Length(), 0.05f);
        EXPECT_LE((*clip)->Length(), 0.6f);
    }
    auto music = assets.Load<engine::AudioClip>(sfx.GetValue("main_loop"));
    ASSERT_TRUE(music.Ok()) << music.ErrorText();
    const auto& m = **music;
    EXPECT_GE(m.Length(), 8.0f);
    EXPECT_LE(m.Length(), 20.0f);
    // The step across the loop point is no bigger than the steps inside the music.
    float largest = 0;
    for (size_t i = 1; i < m.samples.size(); ++i) {
        largest = std::max(largest, std::fabs(m.samples[i] - m.samples[i - 1]));
    }
    EXPECT_LT(std::fabs(m.samples.front() - m.samples.back()), largest * 0.5f);
    EXPECT_TRUE(headless.log.Lines().empty());
}

} // namespace
