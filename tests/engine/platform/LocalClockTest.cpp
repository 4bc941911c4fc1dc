/*
 * Checks the two modes of LocalClock: once fixed, it advances only with the world's steps; left
 * alone, it follows the system clock.
 */
#include "engine/platform/LocalClock.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class LocalClockTest : public pbtest::WorldTest {};

TEST_F(LocalClockTest, AFixedClockRunsWithTheWorld) {
    auto& clock = world.GetService<engine::LocalClock>();
    clock.Fix({2024, 12, 31, 23, 59, 58});
    EXPECT_TRUE(clock.Fixed());
    EXPECT_EQ(clock.Now(), (engine::LocalTime{2024, 12, 31, 23, 59, 58}));
    // The clock keeps the fraction it does not show: 58.5 still reads 58, and two more seconds
    // make 60.5, which carries through to the new year.
    headless.StepSeconds(0.5);
    EXPECT_EQ(clock.Now().second, 58) << "whole seconds only";
    headless.StepSeconds(2.0);
    EXPECT_EQ(clock.Now(), (engine::LocalTime{2025, 1, 1, 0, 0, 0}));
    // This is 2025-01-01 00:00:00 taken as UTC.
    EXPECT_EQ(clock.UnixTime(), 1735689600);
}

TEST_F(LocalClockTest, AnUnfixedClockIsTheDesktops) {
    auto& clock = world.GetService<engine::LocalClock>();
    using namespace std::chrono;
    int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(clock.UnixTime()), static_cast<double>(now), 5.0);
    EXPECT_GE(clock.Now().year, 2024);
}

} // namespace
