/*
 * Sets up a world with seeded randomness and temporary services, then advances it in whole
 * fixed-length steps.
 */
#include "tests/support/HeadlessWorld.hpp"

#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"

#include <cstdlib>

namespace pbtest {

HeadlessWorld::HeadlessWorld(float dt, uint64_t seed) : dt(dt) {
    world.GetRandom().Seed(seed);
    engine::PlatformLog::SetConsole(std::getenv("PB_LOG_CONSOLE") != nullptr);
    world.SetService(engine::UserFolders::Temporary());
    world.SetService(std::make_unique<engine::Config>());
}

void HeadlessWorld::StepSeconds(double seconds) {
    // The nanosecond taken off absorbs rounding in the summed time, which could otherwise cost one
    // extra step.
    double end = world.GetTime().time + seconds - 1e-9;
    while (world.GetTime().time < end) {
        Step();
    }
}

} // namespace pbtest
