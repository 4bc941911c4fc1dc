#pragma once
// Camera choices of a headless run, read from the same JSON script as the input events: events of
// type "camera" (others are left to their own readers).
//   {"at": 1.0, "type": "camera", "page": "marker008", "distance": 1.4, "tilt": 20, "over": 0.5}
// Fields: "source" (switch to another camera), "page" (index or name), "book" (false: no book in
// view), "torch" (bool), and the numbers "distance", "offset" ([x, y]), "rotation", "tilt",
// "turn", "blur", "motionBlur", "motionAngle", "noise", "light", "cover", "sway", "bend" (the
// page's curvature toward its gutter, per page width) and "bendFrom". With "over"
// the numbers move linearly from their values at "at" to the new ones in that many seconds.
#include "device/camera/SyntheticCamera.hpp"
#include "engine/base/Result.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class CameraService;

class CameraScript {
  public:
    static engine::Result<CameraScript> Parse(std::string_view json);

    // Applies every event due at `time` and advances moves under way.
    void Feed(CameraService& camera, double time);
    bool Finished() const;
    size_t EventCount() const { return events_.size(); }

  private:
    static constexpr size_t NumberCount = 15; // the numbers an event may set
    struct Event {
        double at = 0;
        double over = 0;
        std::optional<std::string> source;
        std::optional<int> pageIndex;
        std::optional<std::string> pageName;
        std::optional<bool> book;
        std::optional<bool> torch;
        std::array<std::optional<float>, NumberCount> to{};
        std::array<float, NumberCount> from{};
        bool started = false;
        bool done = false;
    };

    std::vector<Event> events_;
};

} // namespace device
