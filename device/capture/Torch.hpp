#pragma once
// The flash LED of a V4L2 device in torch mode, where the device has one.
#include "engine/base/Result.hpp"

#include <string>

namespace device {

bool DeviceHasTorch(const std::string& devicePath);
engine::Status SetDeviceTorch(const std::string& devicePath, bool on);

} // namespace device
