/*
 * Drives whole headless runs through RunLoop and checks their exit code, frame count, log lines
 * and written images. The fixture puts a button on a canvas whose click asks the application to
 * quit, so a scripted click can end a run; the other runs end through a refused option, a bad
 * script or a signal raised from the afterFrame callback. RunLoop works on the fixture's own
 * world, so its frame count can be read afterwards.
 */
#include "engine/render/AppRunner.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

using namespace engine;

class AppRunnerTest : public pbtest::WorldTest {
  protected:
    AppRunnerTest() {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which the destructor deletes.
        dir =
            std::filesystem::path(::testing::TempDir()) / ("runner_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        SceneObject* canvas = world.CreateObject("UICanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        SceneObject* b = world.CreateObject("Button", canvas);
        b->AddComponent<RectTransform>()->sizeDelta = {20, 20};
        b->AddComponent<Image>();
        // The handler captures the fixture to count clicks, so it must not be called after the
        // fixture is gone.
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
    // An upper limit only: the click ends the run long before it.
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
    // A directory is listed in no particular order. The zero-padded numbers make sorting by name
    // the same as sorting by frame.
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
    // The script is checked before the first frame, so nothing has run when it is refused.
    EXPECT_EQ(world.GetTime().frameCount, 0);
    EXPECT_TRUE(
        headless.log.Contains((dir / "bad.json").string() + ": events[0]: unknown key \"Hyper\""));
}

TEST_F(AppRunnerTest, StepsOutsideZeroToOneSecondAreRefused) {
    // NaN compares false with everything, so a test for values that are too small or too large
    // would let it through; the range has to be required instead.
    for (float dt : {0.0f, -0.02f, 1.5f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
        RunOptions run;
        run.headless = true;
        run.frames = 3;
        run.dt = dt;
        // A refused option gives 2, unlike the EXIT_FAILURE of a bad script.
        EXPECT_EQ(RunLoop(world, run), 2) << dt;
    }
    EXPECT_EQ(world.GetTime().frameCount, 0);
    // One message for each of the six runs, all on the same world.
    EXPECT_EQ(headless.log.Count("the time step must be more than 0 and at most 1 second"), 6);
}

struct StopCase {
    int signal;
    const char* line;
};

class AppRunnerSignals : public AppRunnerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AppRunnerSignals, ASignalEndsTheRunAfterItsFrameAndWritesTheLastFrame) {
    RunOptions run;
    run.headless = true;
    run.frames = 1000;
    run.dt = 0.02f;
    run.width = 60;
    run.height = 80;
    run.framesOut = (dir / "frames").string();
    // Frame 7 is no multiple of 100, so its image can only come from the rule that the last frame
    // is written.
    run.every = 100;
    int signal = GetParam().signal;
    run.afterFrame = [signal](World& w) {
        if (w.GetTime().frameCount == 7) {
            // raise returns only after the handler has run, so the signal has arrived before this
            // callback ends.
            std::raise(signal);
        }
        // Returning true lets the run go on, so the signal alone ends it.
        return true;
    };
    EXPECT_EQ(RunLoop(world, run), EXIT_SUCCESS);
    EXPECT_EQ(world.GetTime().frameCount, 7);
    EXPECT_TRUE(headless.log.Contains(GetParam().line));
    EXPECT_TRUE(std::filesystem::exists(dir / "frames" / "frame_00007.png"));
    // The handlers are the run's own: once it is over, the earlier ones are back.
    struct sigaction now {};
    // With no new action given, sigaction only reads the current one.
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, AppRunnerSignals,
    ::testing::Values(StopCase{SIGTERM, "picturebook: stopped by SIGTERM after 7 frames"},
                      StopCase{SIGINT, "picturebook: stopped by SIGINT after 7 frames"},
                      StopCase{SIGHUP, "picturebook: stopped by SIGHUP after 7 frames"}),
    [](const auto& info) { return std::to_string(info.param.signal); });

TEST_F(AppRunnerTest, ASecondSignalEndsTheProcessAtOnce) {
    RunOptions run;
    run.headless = true;
    run.frames = 1000;
    run.dt = 0.02f;
    run.afterFrame = [](World& w) {
        if (w.GetTime().frameCount == 3) {
            // The first signal only asks the run to stop after this frame. The second arrives
            // within the same frame and has to end the process before the callback returns.
            std::raise(SIGTERM);
            std::raise(SIGTERM);
        }
        return true;
    };
    // The run happens in a child process, so the test program survives. The child must die from
    // SIGTERM itself; exiting with a code would not match.
    EXPECT_EXIT((void)RunLoop(world, run), ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
