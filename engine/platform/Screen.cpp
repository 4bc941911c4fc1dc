/*
 * Holds the size to at least 1 by 1 and, registered with the world from construction to
 * destruction, lets the Input phase carry out orientation requests.
 */
#include "engine/platform/Screen.hpp"

#include <algorithm>

namespace engine {

Screen::Screen(World& world) : world_(world) {
    world_.AddSystem(this);
}

Screen::~Screen() {
    world_.RemoveSystem(this);
}

void Screen::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Screen::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Input && followsRequest_ &&
        requested_ != ScreenOrientation::AutoRotation) {
        current_ = requested_;
    }
}

} // namespace engine
