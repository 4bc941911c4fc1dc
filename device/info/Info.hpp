#pragma once
// What the application may know of the machine: its model name, whether it is a touch device,
// and the application's version. A world service: world.GetService<device::Info>().
#include "engine/base/Signal.hpp"
#include "engine/scene/World.hpp"

#include <filesystem>
#include <string>

namespace device {

class Info : public engine::Service {
  public:
    static constexpr const char* ModelFile = "/sys/devices/virtual/dmi/id/product_name";

    explicit Info(engine::World& world);

    // The product name in `file`, printable characters only, or "Desktop" when there is none.
    static std::string ReadModel(const std::filesystem::path& file = ModelFile);

    const std::string& DeviceModel() const { return model_; }
    void SetDeviceModel(std::string model) { model_ = std::move(model); }

    // False until the world's input sees its first touch (or this is told so). The one answer
    // to whether this is a touch device.
    bool IsTouchDevice() const { return touchScreenSeen_; }
    void SetTouchScreenSeen() { touchScreenSeen_ = true; }

    const std::string& ApplicationVersion() const;

  private:
    engine::World& world_;
    std::string model_;
    bool touchScreenSeen_ = false;
    engine::Connection touchWatch_;
};

} // namespace device
