#include "device/camera/CameraFeed.hpp"

#include "device/camera/CameraService.hpp"
#include "device/camera/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace device {

void camera::RegisterCameraFeed() {
    engine::TypeRegistry::Register<CameraFeed>("CameraFeed")
        .Field("source", &CameraFeed::source)
        .Field("openOnAwake", &CameraFeed::openOnAwake)
        .Field("playOnAwake", &CameraFeed::playOnAwake);
}

void CameraFeed::Awake() {
    CameraService& camera = GetWorld().GetService<CameraService>();
    // NOTE: a camera opened before (a test, the command line) is kept unless a source is named.
    if (openOnAwake && (!camera.IsOpen() || !source.empty())) {
        if (engine::Status s = camera.Open(source); !s) {
            engine::PlatformLog::Error("camera: " + s.ErrorText());
        }
    }
    if (playOnAwake) {
        camera.Start();
    }
}

} // namespace device
