#pragma once
// Webcams, video files and picture folders come from the capture library, loaded on first use:
// it brings the video and image codecs, which a program filming the synthetic book never needs.
#include "device/camera/CameraSource.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace device {

struct CaptureRequest {
    std::string kind; // "webcam", "video" or "folder"
    int index = 0;    // webcam number
    std::filesystem::path path;
    CameraOptions options;
};

using CaptureResult = engine::Result<std::unique_ptr<CameraSource>>;

// The library's one entry point, looked up by this name.
inline constexpr const char* CaptureEntryName = "DeviceCaptureOpen";
using CaptureEntry = void (*)(const CaptureRequest& request, CaptureResult& out);

// The capture library built alongside this one.
std::filesystem::path DefaultCaptureLibrary();

// Loads `library` (kept loaded for the life of the process: its sources' code lives there) and
// opens the requested source with it.
CaptureResult OpenCaptureSource(const CaptureRequest& request,
                                const std::filesystem::path& library = DefaultCaptureLibrary());

} // namespace device
