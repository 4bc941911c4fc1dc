/*
 * Feeds the world's Input service with injected events or a parsed InputScript, then reads back
 * what a frame of the game would see. An injected event shows in the queries after the next
 * Step(), so the tests inject, step and then check; one more Step() tells values that last from
 * values that are gone. A script goes through Parse and AddSource, and its events play out over
 * the following steps until RemoveSource. The key name and script error tests use no world at all.
 */
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

class InputTest : public pbtest::WorldTest {
  protected:
    // Initialized from the base class's world, which is already built when this member is.
    Input& input = world.GetService<Input>();
};

TEST_F(InputTest, TouchGoesThroughItsPhasesFrameByFrame) {
    input.InjectTouch(3, TouchPhase::Began, {10, 20});
    Step();
    // Asserted, not expected: the checks below read touch 0 and need it to exist.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    EXPECT_TRUE(input.TouchScreenSeen());
    // No event is injected for this frame, so a finger still down turns from Began to Stationary.
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectTouch(3, TouchPhase::Moved, {15, 22});
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The move since the last position: {15, 22} - {10, 20} = {5, 2}.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (engine::Vec2{5, 2}));
    input.InjectTouch(3, TouchPhase::Ended, {15, 22});
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    Step();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, QuickSecondTapCountsTwo) {
    int seen = 0;
    // Counts how often the signal fires: two taps must still give one call.
    engine::Connection watch = input.onTouchScreenSeen.Connect([&] { ++seen; });
    for (int i = 0; i < 2; ++i) {
        input.InjectTouch(0, TouchPhase::Began, {50, 50});
        Step();
        input.InjectTouch(0, TouchPhase::Ended, {50, 50});
        Step();
    }
    // The loop's last step is the frame of the second Ended, so touch 0 can still be read here.
    EXPECT_EQ(input.GetTouch(0).tapCount, 2);
    EXPECT_EQ(seen, 1);
}

TEST_F(InputTest, KeyDownHeldUp) {
    input.InjectKey(KeyCode::Escape, true);
    Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(input.GetKey(KeyCode::Escape));
    // A frame without a new key event: the key stays held, but its "down" lasts one frame.
    Step();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(input.GetKey(KeyCode::Escape));
    input.InjectKey(KeyCode::Escape, false);
    Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));
}

TEST_F(InputTest, MouseScrollTextAccelerationAndVibration) {
    // Everything is injected before a single Step(), so one frame must carry all of it side by
    // side.
    input.InjectMouseMove({100, 200});
    input.InjectMouseButton(0, true);
    input.InjectScroll(-1.5f);
    input.InjectText("hé");
    input.SetAcceleration({0, 0, -1});
    input.Vibrate();
    Step();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), (engine::Vec3{100, 200, 0}));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -1.5f);
    EXPECT_EQ(input.InputString(), "hé");
    EXPECT_EQ(input.Acceleration(), (engine::Vec3{0, 0, -1}));
    EXPECT_EQ(input.VibrationCount(), 1);
    // Scroll and typed text belong to one frame and reset here, while the button, never released,
    // stays held.
    Step();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
    EXPECT_TRUE(input.InputString().empty());
    EXPECT_TRUE(input.GetMouseButton(0));
}

TEST(KeyNames, RoundTrip) {
    for (auto [name, key] : {std::pair{"Escape", KeyCode::Escape}, std::pair{"A", KeyCode::A},
                             std::pair{"Z", KeyCode::Z}, std::pair{"LeftShift", KeyCode::LeftShift},
                             std::pair{"Space", KeyCode::Space}}) {
        EXPECT_EQ(engine::KeyByName(name), key) << name;
        EXPECT_EQ(engine::KeyName(key), name);
    }
    // Names are found in lower case too, and an unknown name gives None.
    EXPECT_EQ(engine::KeyByName("q"), KeyCode::Q);
    EXPECT_EQ(engine::KeyByName("Hyper"), KeyCode::None);
}

TEST_F(InputTest, ScriptClickPressesAndReleasesOnSeparateFrames) {
    auto script = engine::InputScript::Parse(
        R"({"events": [{"at": 0.05, "type": "click", "pos": [30, 40]},
                       {"at": 0.05, "type": "key", "key": "Escape"},
                       {"at": 0.05, "type": "camera", "source": "book"}]})");
    ASSERT_TRUE(script.Ok()) << script.ErrorText();
    // The input gets a pointer to this local script, so RemoveSource below has to run before the
    // script goes out of scope.
    input.AddSource(&*script);
    // -1 means "not seen"; an event seen in several frames would leave the last of them here.
    int downFrame = -1, upFrame = -1, keyFrame = -1;
    for (int f = 0; f < 8; ++f) {
        Step();
        if (input.GetMouseButtonDown(0)) {
            downFrame = f;
            EXPECT_EQ(input.MousePosition(), (engine::Vec3{30, 40, 0}));
        }
        if (input.GetMouseButtonUp(0)) {
            upFrame = f;
        }
        if (input.GetKeyDown(KeyCode::Escape)) {
            keyFrame = f;
        }
    }
    input.RemoveSource(&*script);
    EXPECT_EQ(downFrame, 2); // 3rd frame: t = 0.05
    // The release waits one frame after the press, or a game that polls once per frame could miss
    // the click.
    EXPECT_EQ(upFrame, 3);
    EXPECT_EQ(keyFrame, 2);
    EXPECT_TRUE(script->Finished());
}

TEST_F(InputTest, ScriptTouchDragMovesThenEnds) {
    auto script = engine::InputScript::Parse(
        R"({"events": [{"at": 0, "type": "drag", "from": [0, 0], "to": [100, 0],
                        "duration": 0.1, "touch": true}]})");
    ASSERT_TRUE(script.Ok()) << script.ErrorText();
    input.AddSource(&*script);
    std::vector<TouchPhase> phases;
    // Stops at the Ended frame, so that the touch can still be read after the loop; 12 frames are
    // the limit if it never ends. The size test keeps back() off an empty vector.
    for (int f = 0; f < 12 && !(phases.size() && phases.back() == TouchPhase::Ended); ++f) {
        Step();
        if (input.TouchCount()) {
            phases.push_back(input.GetTouch(0).phase);
        }
    }
    input.RemoveSource(&*script);
    // Guards phases[1] below, and asks for at least one frame between Began and Ended.
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(phases[1], TouchPhase::Moved);
    EXPECT_EQ(phases.back(), TouchPhase::Ended);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 100);
}

TEST(InputScriptErrors, NameTheBadEvent) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The errors are parts of the full message. In the last case the "t" of the bare word tap is
    // column 31 and could still begin "true"; the "a" after it, column 32, is the first character
    // that cannot fit.
    for (const Case& c :
         {Case{"[]", "an input script"},
          Case{R"({"events": [{"type": "click"}]})", "events[0]: needs \"at\""},
          Case{R"({"events": [{"at": 0, "type": "click", "pos": [1]}]})",
               "events[0]: \"pos\" must be [x, y]"},
          Case{R"({"events": [{"at": 0, "type": "key", "key": "Hyper"}]})",
               "unknown key \"Hyper\""},
          Case{R"({"events": [{"at": 0, "type": "touch", "pos": [1, 2], "phase": "Up"}]})",
               "\"phase\" must be"},
          Case{R"({"events": [{"at": 0, "type": null}]})", "events[0].type: expected a string"},
          Case{R"({"events": [{"at": 0, "type": 7}]})", "events[0].type: expected a string"},
          Case{R"({"events": [{"at": 0, "type": ["tap"]}]})", "events[0].type: expected a string"},
          Case{R"({"events": [{"at": 0, "type": "acceleration", "value": ["a", "b", "c"]}]})",
               "events[0].value: expected [x, y, z], three numbers"},
          Case{R"({"events": [{"at": 1e300, "type": "tap", "pos": [1, 2]}]})",
               "events[0].at: expected a time in seconds"},
          Case{R"({"events": [{"at": 0, "type": "tap", "pos": [1e300, 2]}]})",
               "events[0]: \"pos\" must be [x, y]"},
          Case{R"({"events": [{"at": 0, "type": "tap", "pos": [1, 2], "id": 1000000}]})",
               "events[0].id: expected a number from 0 to 31"},
          Case{R"({"events": [{"at": 0, "type": "click", "pos": [1, 2], "button": -1}]})",
               "events[0].button: expected a number from 0 to 2"},
          Case{"{\"events\": [{\"at\": 0, \"type\": tap}]}",
               "input script: line 1, column 32: syntax error"}}) {
        auto s = engine::InputScript::Parse(c.json);
        ASSERT_FALSE(s.Ok()) << c.json;
        EXPECT_NE(s.ErrorText().find(c.error), std::string::npos) << s.ErrorText();
    }
}

// Clicks due at the same time share their frames: one for the press, one for the release. If each
// waited for its own pair, the script would be far from finished after two steps.
TEST_F(InputTest, AHundredThousandClicksAtOneInstantTakeTwoFrames) {
    std::string json = R"({"events": [)";
    for (int i = 0; i < 100000; ++i) {
        // A comma goes before each event but the first, as JSON allows none at the end of a list.
        json += std::string(i ? "," : "") + R"({"at": 0, "type": "click", "pos": [1, 2]})";
    }
    json += "]}";
    auto script = engine::InputScript::Parse(json);
    ASSERT_TRUE(script.Ok()) << script.ErrorText();
    input.AddSource(&*script);
    Step();
    Step();
    input.RemoveSource(&*script);
    EXPECT_TRUE(script->Finished());
}

TEST(InputScriptErrors, ADeepScriptIsRefusedWithItsPlace) {
    // The opening text is 12 characters and already two levels deep, so level n opens at column n
    // + 10, and level 257, the first one too many, at column 267. The brackets are never closed,
    // so the depth has to be refused before the end of the text is reached.
    std::string json = R"({"events": [)" + std::string(100000, '[');
    auto s = engine::InputScript::Parse(json);
    ASSERT_FALSE(s.Ok());
    EXPECT_EQ(s.ErrorText(), "input script: line 1, column 267: nested deeper than 256 levels");
}

} // namespace
