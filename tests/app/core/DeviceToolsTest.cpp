/*
 * Checks app::DeviceTools against the engine's screen and input: fractions of the screen turned
 * into pixels, and the answer to whether this is a touch device.
 */
#include "app/core/DeviceTools.hpp"
#include "device/info/Info.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

class DeviceToolsTest : public pbtest::WorldTest {};

TEST_F(DeviceToolsTest, ScreenRectScalesByTheScreenSizeLessOnePixel) {
    // One pixel more than 1080 by 1920, so the scaled values come out whole: 0.5 * 1080 = 540 and
    // 0.25 * 1920 = 480.
    world.GetService<engine::Screen>().SetSize(1081, 1921);
    engine::Rect r = app::DeviceTools::ScreenRect(0.5f, 0.25f, 0.1f, 1);
    EXPECT_FLOAT_EQ(r.x, 540);
    EXPECT_FLOAT_EQ(r.y, 480);
    EXPECT_FLOAT_EQ(r.width, 108);
    EXPECT_FLOAT_EQ(r.height, 1920);
}

TEST_F(DeviceToolsTest, TheDesktopBecomesATouchDeviceAtItsFirstTouch) {
    auto& input = world.GetService<engine::Input>();
    EXPECT_FALSE(app::DeviceTools::isDevice());
    // A mouse press must not count as a touch.
    input.InjectMouseButton(0, true);
    Step();
    EXPECT_FALSE(app::DeviceTools::isDevice());
    input.InjectTouch(0, engine::TouchPhase::Began, {10, 10});
    Step();
    EXPECT_TRUE(app::DeviceTools::isDevice());
    EXPECT_TRUE(world.GetService<device::Info>().IsTouchDevice()) << "one answer for both";
}

TEST(DeviceToolsNoWorld, WithoutAWorldItIsNoTouchDevice) {
    EXPECT_FALSE(app::DeviceTools::isDevice());
}

} // namespace
