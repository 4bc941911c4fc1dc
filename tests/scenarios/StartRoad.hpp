#pragma once
// What the whole-run scenarios share: the reader's way in as input script events (720 x 1280
// screen pixels, bottom-left origin: the notice's OK, a page turn, the third page, "Let's go!",
// then page marker008 shown to the camera at 5 s), and writing the screen to PB_SCREEN_SHOTS.
#include "engine/scene/World.hpp"
#include "tests/support/ScreenShot.hpp"

#include <string>

namespace scenario {

// Events to go first in a script's "events" list; a comma follows them when more come.
inline constexpr const char* StartRoadEvents = R"({"at": 0.0, "type": "camera", "book": false},
    {"at": 1.0, "type": "click", "pos": [360, 350]},
    {"at": 2.0, "type": "drag", "from": [560, 760], "to": [200, 760], "duration": 0.3,
     "touch": true},
    {"at": 3.0, "type": "click", "pos": [467, 350]},
    {"at": 4.0, "type": "click", "pos": [360, 236]},
    {"at": 5.0, "type": "camera", "book": true, "page": "marker008", "distance": 2.0,
     "tilt": 10, "rotation": 5})";

// Renders the frame and writes it as `name` into PB_SCREEN_SHOTS, when that is set.
inline void Shot(engine::World& world, const std::string& name) {
    pbtest::ScreenShot(world, name);
}

} // namespace scenario
