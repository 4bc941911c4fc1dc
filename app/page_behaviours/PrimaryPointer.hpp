#pragma once
// The reader's primary pointer this frame: the first touch, or the left mouse button when no
// finger is on the screen (the desktop stands in for a phone with the mouse).
#include "engine/base/Math.hpp"

namespace engine {
class Input;
}

namespace app {

struct PointerSample {
    bool down = false; // went down this frame
    bool held = false; // down now (also in the frame it went down)
    bool up = false;   // came up or was cancelled this frame
    engine::Vec2 position{};
};

PointerSample PrimaryPointer(const engine::Input& input);

} // namespace app
