#include "device/RegisterTypes.hpp"

#include "device/camera/RegisterTypes.hpp"

namespace device {

void RegisterTypes() {
    camera::RegisterTypes();
}

} // namespace device
