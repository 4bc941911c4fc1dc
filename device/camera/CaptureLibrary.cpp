#include "device/camera/CaptureLibrary.hpp"

#include <dlfcn.h>

namespace device {

namespace {

const char* const CaptureLibraryName = "libdevice_capture.so";

} // namespace

std::filesystem::path DefaultCaptureLibrary() {
#ifdef PB_PLUGIN_DEVICE_CAPTURE
    std::error_code ec;
    if (std::filesystem::is_regular_file(PB_PLUGIN_DEVICE_CAPTURE, ec)) {
        return PB_PLUGIN_DEVICE_CAPTURE;
    }
#endif
    // NOTE: a bare name is searched on the program's library path, where an installed copy sits.
    return CaptureLibraryName;
}

CaptureResult OpenCaptureSource(const CaptureRequest& request,
                                const std::filesystem::path& library) {
    auto failed = [&request](const char* why) -> CaptureResult {
        return engine::Error{"camera source '" + request.kind +
                             "' needs the capture library: " + (why ? why : "unknown error")};
    };
    // NOTE: never closed; dlopen counts repeated opens of the same file as one library.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return failed(dlerror());
    }
    auto entry = reinterpret_cast<CaptureEntry>(dlsym(handle, CaptureEntryName));
    if (!entry) {
        return failed(dlerror());
    }
    CaptureResult out = engine::Error{"camera source '" + request.kind + "' did not open"};
    entry(request, out);
    return out;
}

} // namespace device
