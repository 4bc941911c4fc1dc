/*
 * Checks the screen state a world keeps: its size, the requested and the current orientation, and
 * the sleep timeout. A requested orientation is stored at once, but the current one changes only
 * when the world steps, and only while the screen follows requests. A value set directly as the
 * current orientation needs no step.
 */
#include "engine/platform/Screen.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using engine::ScreenOrientation;

class ScreenTest : public pbtest::WorldTest {
  protected:
    // The base class is constructed first, so world already exists when this reference is bound.
    engine::Screen& screen = world.GetService<engine::Screen>();
};

TEST_F(ScreenTest, SizeIsWhatTheWindowSets) {
    EXPECT_LT(screen.Width(), screen.Height()); // a portrait window until told otherwise
    screen.SetSize(1080, 1920);
    EXPECT_EQ(screen.Width(), 1080);
    EXPECT_EQ(screen.Height(), 1920);
}

// The current orientation takes the requested one at the start of the next frame; automatic
// rotation leaves it where it is.
TEST_F(ScreenTest, CurrentOrientationFollowsTheRequestNextFrame) {
    struct Case {
        ScreenOrientation from, request, after;
    };
    const Case cases[] = {
        {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft,
         ScreenOrientation::LandscapeLeft},
        {ScreenOrientation::LandscapeLeft, ScreenOrientation::Portrait,
         ScreenOrientation::Portrait},
        {ScreenOrientation::LandscapeLeft, ScreenOrientation::AutoRotation,
         ScreenOrientation::LandscapeLeft},
    };
    for (const Case& c : cases) {
        // Requesting the starting orientation and stepping once also replaces whatever the
        // previous case left, automatic rotation included.
        screen.SetOrientation(c.from);
        Step();
        ASSERT_EQ(screen.CurrentOrientation(), c.from);
        screen.SetOrientation(c.request);
        EXPECT_EQ(screen.Orientation(), c.request);
        EXPECT_EQ(screen.CurrentOrientation(), c.from); // not within this frame
        Step();
        EXPECT_EQ(screen.CurrentOrientation(), c.after);
    }
}

TEST_F(ScreenTest, ADeviceThatDoesNotTurnKeepsWhatItReports) {
    screen.SetFollowsRequest(false);
    screen.SetCurrentOrientation(ScreenOrientation::LandscapeLeft);
    screen.SetOrientation(ScreenOrientation::Portrait);
    // Several frames pass, so a request that was merely delayed would show up too.
    Step(3);
    EXPECT_EQ(screen.CurrentOrientation(), ScreenOrientation::LandscapeLeft);
    // No step follows: a reported orientation counts within the same frame.
    screen.SetCurrentOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(screen.CurrentOrientation(), ScreenOrientation::Portrait);
}

TEST_F(ScreenTest, SleepTimeout) {
    EXPECT_EQ(engine::Screen::NeverSleep, -1);
    EXPECT_NE(screen.SleepTimeout(), engine::Screen::NeverSleep);
    screen.SetSleepTimeout(engine::Screen::NeverSleep);
    EXPECT_EQ(screen.SleepTimeout(), -1);
}

} // namespace
