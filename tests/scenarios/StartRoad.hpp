#pragma once
// What the whole-run scenarios share: the reader's way in as input script events (720 x 1280
// screen pixels, bottom-left origin: the notice's OK, a page turn, the third page, "Let's go!",
// then page marker008 shown to the camera at 5 s), writing the screen to PB_SCREEN_SHOTS, and
// the fixture of a run that one script drives.
#include "app/core/MainScene.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ScreenShot.hpp"

#include <gtest/gtest.h>

#include <optional>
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

// A whole script: the start road, then `events` (a list's items without its brackets).
inline std::string AfterStartRoad(const std::string& events) {
    return std::string(R"({"events": [)") + StartRoadEvents + "," + events + "]}";
}

// Renders the frame and writes it as `name` into PB_SCREEN_SHOTS, when that is set.
inline void Shot(engine::World& world, const std::string& name) {
    pbtest::ScreenShot(world, name);
}

// The whole application at 30 frames a second, its input and its camera following one script.
class ScriptedRun : public ::testing::Test {
  protected:
    // Gives `script` to the input and the camera, then builds the main scene.
    ::testing::AssertionResult Start(const std::string& script) {
        auto parsed = engine::InputScript::Parse(script);
        if (!parsed.Ok()) {
            return ::testing::AssertionFailure() << parsed.ErrorText();
        }
        input.emplace(std::move(parsed.Value()));
        world.GetService<engine::Input>().AddSource(&*input);
        engine::Status camera = world.GetService<device::CameraService>().LoadScript(script);
        if (!camera.Ok()) {
            return ::testing::AssertionFailure() << camera.ErrorText();
        }
        app::BuildMainScene(world);
        return ::testing::AssertionSuccess();
    }
    void Until(double time) { headless.StepSeconds(time - world.GetTime().time); }
    void Shot(const std::string& name) { scenario::Shot(world, name); }

    // NOTE: made before the world, so it outlasts the world that reads it.
    std::optional<engine::InputScript> input;
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;
};

} // namespace scenario
