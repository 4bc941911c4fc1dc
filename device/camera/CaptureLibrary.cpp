/*
 * Finds the capture library, looks up its entry point and has it open the requested source,
 * turning a failed load into an error that names the kind.
 */
#include "device/camera/CaptureLibrary.hpp"

#include "engine/base/PluginLibrary.hpp"

namespace device {

std::filesystem::path DefaultCaptureLibrary() {
#ifdef PB_PLUGIN_DEVICE_CAPTURE
    return engine::PluginFile(PB_PLUGIN_DEVICE_CAPTURE, "libdevice_capture.so");
#else
    return engine::PluginFile(nullptr, "libdevice_capture.so");
#endif
}

CaptureResult OpenCaptureSource(const CaptureRequest& request,
                                const std::filesystem::path& library) {
    std::string why;
    auto entry =
        reinterpret_cast<CaptureEntry>(engine::PluginEntry(library, CaptureEntryName, why));
    if (!entry) {
        return engine::Error{"camera source '" + request.kind +
                             "' needs the capture library: " + why};
    }
    // The entry returns nothing, so starting from an error makes an untouched result read as a
    // failed open.
    CaptureResult out = engine::Error{"camera source '" + request.kind + "' did not open"};
    entry(request, out);
    return out;
}

} // namespace device
