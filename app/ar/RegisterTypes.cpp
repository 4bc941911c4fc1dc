/*
 * Runs the module's registration functions once, on the first call, by way of a function-local
 * static whose initialiser does the work. The modules this one builds on register first.
 */
#include "app/ar/RegisterTypes.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "device/camera/RegisterTypes.hpp"
#include "engine/render/RegisterTypes.hpp"

namespace app::ar {

void RegisterTypes() {
    // C++ runs this initialiser a single time, even with several threads calling. None of the
    // functions inside may call RegisterTypes of this module again, since re-entering a static's
    // initialisation is undefined.
    [[maybe_unused]] static const bool registered = [] {
        ui::RegisterTypes();
        device::camera::RegisterTypes();
        engine::render::RegisterTypes();
        RegisterARCameraBackground();
        RegisterARContentRoot();
        RegisterARPageScene();
        RegisterAddEasyARCommands();
        RegisterCheckARKitCanvasHudShowCommand();
        RegisterClearARContentCommand();
        RegisterEasyARCameraView();
        RegisterEasyARLoadARContentCommand();
        RegisterEasyARMarkerTargetView();
        RegisterImageTargetController();
        RegisterImageTrackerBehaviour();
        RegisterStrangeIOCEasyARImageTargetBehaviour();
        RegisterUICanvasCheckForHUDCommand();
        RegisterUICanvasHUDCommands();
        RegisterUIHUDMediator();
        RegisterUIHUDView();
        return true;
    }();
}

} // namespace app::ar
