#pragma once
// A world for tests: fixed frame duration, seeded randomness, log captured and kept off the
// console (set PB_LOG_CONSOLE to see it). It is given temporary user folders and an empty
// configuration; like any world it records links instead of opening them.
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace pbtest {

// Whether any captured line holds `text` somewhere in it.
inline bool AnyLineHolds(const engine::LogCapture& log, std::string_view text) {
    for (const std::string& line : log.Texts()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class HeadlessWorld {
  public:
    explicit HeadlessWorld(float dt = 1.0f / 60.0f, uint64_t seed = 1234);
    void Step(int frames = 1) { world.StepFrames(frames, dt); }
    // Steps until `seconds` of scaled time have passed since now.
    void StepSeconds(double seconds);

    float dt;
    engine::LogCapture log;
    engine::World world;
};

// Base fixture: a fresh world per test.
class WorldTest : public ::testing::Test {
  protected:
    HeadlessWorld headless;
    engine::World& world = headless.world;
    void Step(int frames = 1) { headless.Step(frames); }
};

} // namespace pbtest
