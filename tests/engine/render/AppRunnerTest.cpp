#include "engine/render/AppRunner.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace engine;

class AppRunnerTest : public pbtest::WorldTest {
  protected:
    AppRunnerTest() {
        dir =
            std::filesystem::path(::testing::TempDir()) / ("runner_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        SceneObject* canvas = world.CreateObject("UICanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        SceneObject* b = world.CreateObject("Button", canvas);
        b->AddComponent<RectTransform>()->sizeDelta = {20, 20};
        b->AddComponent<Image>();
        quitOnClick = b->AddComponent<Button>()->onClick.Connect([this] {
            ++clicks;
            world.GetService<Application>().Quit();
        });
    }
    ~AppRunnerTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    int clicks = 0;
    Connection quitOnClick;
};

TEST_F(AppRunnerTest, HeadlessRunFollowsTheScriptAndWritesEveryKthFrame) {
    std::ofstream(dir / "script.json")
        << R"({"events": [{"at": 0.09, "type": "click", "pos": [30, 40]}]})";
    RunOptions run;
    run.headless = true;
    run.frames = 100;
    run.dt = 0.02f;
    run.width = 60;
    run.height = 80;
    run.script = (dir / "script.json").string();
    run.framesOut = (dir / "frames").string();
    run.every = 2;
    EXPECT_EQ(RunLoop(world, run), EXIT_SUCCESS);
    EXPECT_EQ(clicks, 1);
    // Pressed on frame 5 (t = 0.1 >= 0.09), released and clicked on frame 6, which asks to quit.
    EXPECT_EQ(world.GetTime().frameCount, 6);
    EXPECT_EQ(world.GetService<Screen>().Width(), 60);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "frames")) {
        files.push_back(e.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"frame_00002.png", "frame_00004.png", "frame_00006.png"}));
    EXPECT_TRUE(headless.log.Contains("picturebook: ran 6 frames"));
}

TEST_F(AppRunnerTest, ABadScriptStopsTheRunWithItsReason) {
    std::ofstream(dir / "bad.json") << R"({"events": [{"at": 0, "type": "key", "key": "Hyper"}]})";
    RunOptions run;
    run.headless = true;
    run.script = (dir / "bad.json").string();
    EXPECT_EQ(RunLoop(world, run), EXIT_FAILURE);
    EXPECT_EQ(world.GetTime().frameCount, 0);
    EXPECT_TRUE(
        headless.log.Contains((dir / "bad.json").string() + ": events[0]: unknown key \"Hyper\""));
}

} // namespace
