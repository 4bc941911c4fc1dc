// The capture library's entry point: the camera module asks it for a webcam, video file or
// picture folder source.
#include "device/camera/CaptureLibrary.hpp"
#include "device/capture/CaptureCamera.hpp"
#include "device/capture/ImageFolderCamera.hpp"

namespace {

// Turns a result for a concrete camera into one for the base class: ownership moves over, and an
// error keeps its text.
template <typename T> device::CaptureResult Up(engine::Result<std::unique_ptr<T>> r) {
    if (!r) {
        return engine::Error{r.ErrorText()};
    }
    return std::unique_ptr<device::CameraSource>(std::move(r.Value()));
}

} // namespace

// Picks the source by request.kind and leaves either the camera or an error in out; an unknown
// kind is an error too. C linkage keeps the symbol name unmangled, so it can be looked up by that
// plain name.
extern "C" [[gnu::visibility("default")]] void
DeviceCaptureOpen(const device::CaptureRequest& request, device::CaptureResult& out) {
    using device::CaptureCamera;
    if (request.kind == "webcam") {
        out = Up(CaptureCamera::OpenWebcam(request.index, request.options));
    } else if (request.kind == "video") {
        out = Up(CaptureCamera::OpenVideo(request.path, request.options));
    } else if (request.kind == "folder") {
        out = Up(device::ImageFolderCamera::Open(request.path, request.options));
    } else {
        out = engine::Error{"the capture library has no camera source '" + request.kind + "'"};
    }
}
