#pragma once
// Runtime permissions (camera, storage) as the desktop offers them: every permission is granted
// unless the configuration or a test denies it, for good or for a number of requests, so each
// denial path can be run. Requests are recorded in order.
// A world service: world.GetService<device::Permissions>().
#include "engine/scene/World.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class Permissions : public engine::Service {
  public:
    // Configuration key: permission names denied for the run, separated by commas.
    static constexpr const char* DeniedSetting = "permissions.denied";
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();

    explicit Permissions(engine::World& world);
    Permissions() = default;

    bool IsGranted(std::string_view name) const;
    // Asks as the system dialog would and answers whether the permission is granted now.
    bool Request(std::string_view name);
    const std::vector<std::string>& Requests() const { return requests_; }

    // Denied for every request until undone; undoing grants it.
    void SetDenied(std::string_view name, bool denied);
    // The next `requests` requests are refused, the one after grants it.
    void DenyNext(std::string_view name, int requests);

  private:
    struct State {
        bool granted = true;
        bool denied = false;
        int denyNext = 0;
    };
    State& At(std::string_view name);

    std::map<std::string, State, std::less<>> states_;
    std::vector<std::string> requests_;
};

} // namespace device
