#include "device/RegisterTypes.hpp"

#include "device/camera/RegisterTypes.hpp"
#include "device/share/RegisterTypes.hpp"

namespace device {

void RegisterTypes() {
    camera::RegisterTypes();
    share::RegisterTypes();
}

} // namespace device
