#pragma once
// Timed input for headless runs, read from JSON:
//   {"events": [{"at": 1.0, "type": "click", "pos": [270, 480]},
//               {"at": 2.0, "type": "tap", "pos": [100, 200], "id": 0},
//               {"at": 3.0, "type": "drag", "from": [100, 500], "to": [400, 500],
//                "duration": 0.3, "touch": true},
//               {"at": 4.0, "type": "key", "key": "Escape"},
//               {"at": 5.0, "type": "text", "text": "hello"}]}
// Other types: "mouseMove", "mouseDown", "mouseUp" (with "button"), "touch" ("id", "phase",
// "pos"), "keyDown", "keyUp", "scroll" ("delta"), "acceleration" ("value": [x,y,z]). Types this
// reader does not know are left to other readers of the same script (camera choices).
// Positions are screen pixels from the bottom-left corner. A press and its release never
// land in the same frame.
#include "engine/base/Result.hpp"
#include "engine/input/Input.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class InputScript : public Input::Source {
  public:
    static Result<InputScript> Parse(std::string_view json);
    static Result<InputScript> Load(const std::string& path);

    void Feed(Input& input, double time) override;
    bool Finished() const { return next_ >= steps_.size(); }
    size_t StepCount() const { return steps_.size(); }

  private:
    enum class Kind { Touch, MouseMove, MouseButton, Key, Text, Scroll, Acceleration };
    struct Step {
        double at = 0;
        Kind kind = Kind::MouseMove;
        int a = 0; // finger, button, key
        int b = 0; // phase, down flag
        Vec3 v{};
        std::string text;
        int group = 0;         // the script event it came from
        bool newFrame = false; // must not share a frame with the group's step before it
        bool done = false;
    };

    std::vector<Step> steps_;
    size_t next_ = 0;
    void Apply(Input& input, const Step& step);

    // Per group, the last Feed call that fed one of its steps or held one back.
    std::vector<uint64_t> fedFrame_;
    std::vector<uint64_t> heldFrame_;
    uint64_t feeds_ = 0;
};

} // namespace engine
