/*
 * Registers the engine's scene types and then the camera feed, once, through a static's
 * initialiser.
 */
#include "device/camera/RegisterTypes.hpp"

#include "engine/scene/RegisterTypes.hpp"

namespace device::camera {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        engine::scene::RegisterTypes();
        RegisterCameraFeed();
        return true;
    }();
}

} // namespace device::camera
