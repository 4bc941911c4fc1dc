#include "tests/support/HeadlessWorld.hpp"

namespace pbtest {

void HeadlessWorld::StepSeconds(double seconds) {
    double end = world.GetTime().time + seconds - 1e-9;
    while (world.GetTime().time < end) {
        Step();
    }
}

} // namespace pbtest
