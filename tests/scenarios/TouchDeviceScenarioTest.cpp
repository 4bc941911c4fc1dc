// A headless run of the application as the executable makes it, with a scripted touch: the
// desktop becomes a touch device at that touch, for the device record and for the gesture
// recogniser alike.
#include "app/core/DeviceTools.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "device/info/Info.hpp"
#include "engine/render/AppRunner.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Lives outside the test because the listener is a plain function that can capture nothing.
int taps = 0;
void CountTap() {
    ++taps;
}

TEST(TouchDeviceScenario, AScriptedTouchMakesATouchDeviceForEveryone) {
    pbtest::HeadlessWorld headless;
    engine::World& world = headless.world;
    pbtest::TempFolder folder;
    std::ofstream(folder / "touch.json")
        << R"({"events": [{"at": 1.0, "type": "tap", "pos": [20, 20], "id": 0}]})";

    // Loads the main scene directly, with no intro scene registered, so the context comes up
    // without a way in.
    world.RegisterScene(1, app::BuildMainScene);
    world.LoadScene(1);
    engine::RunOptions run;
    run.headless = true;
    run.frames = 90;
    run.script = (folder / "touch.json").string();
    // The count outlives a test body, so a repeat in the same process must start from zero.
    taps = 0;
    bool listening = false, mouseBeforeTheTouch = true;
    run.afterFrame = [&](engine::World& w) {
        app::MainContextView* view = app::MainContextView::instance;
        // The context may not exist in the first frames, so each frame tries again until it does;
        // the flag then keeps CountTap from being added twice.
        if (!listening && view != nullptr && view->context != nullptr) {
            view->context->GetDispatcher()->AddListener(app::EventGlobal::E_InputTap, &CountTap);
            listening = true;
        }
        // Stops short of the tap at 1.0, so frames near the touch are not judged. One earlier
        // frame that reports a device leaves the flag false for good.
        if (w.GetTime().time < 0.9) {
            mouseBeforeTheTouch = mouseBeforeTheTouch && !app::DeviceTools::isDevice();
        }
        return true;
    };
    ASSERT_EQ(engine::RunLoop(world, run), EXIT_SUCCESS);

    EXPECT_TRUE(listening);
    EXPECT_TRUE(mouseBeforeTheTouch);
    EXPECT_TRUE(world.GetService<device::Info>().IsTouchDevice());
    EXPECT_TRUE(app::DeviceTools::isDevice());
    EXPECT_EQ(taps, 1) << "the gesture recogniser read the touch";
}

} // namespace
