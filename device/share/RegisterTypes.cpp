/*
 * A function-local static runs the panel's registration on the first call only.
 */
#include "device/share/RegisterTypes.hpp"

namespace device::share {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterShareSheetPanel();
        return true;
    }();
}

} // namespace device::share
