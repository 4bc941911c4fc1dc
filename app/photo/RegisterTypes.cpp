/*
 * Runs the module's registration list in the initialiser of a function-local static, which C++
 * executes once even if several threads make the first call.
 */
#include "app/photo/RegisterTypes.hpp"

#include "device/share/RegisterTypes.hpp"

namespace app::photo {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        device::share::RegisterTypes();
        RegisterScreenShotView();
        RegisterScreenshotModel();
        RegisterScreenshotViewCommands();
        RegisterShareCommand();
        RegisterUISharePopUpView();
        return true;
    }();
}

} // namespace app::photo
