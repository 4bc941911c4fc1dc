#pragma once
// Where camera frames come from: the synthetic camera filming the bundled book, a webcam, a video
// file or a folder of images. A source fills RGB24 engine textures of its frame size; the camera
// service owns the source and asks it for a frame once per engine frame.
#include "device/camera/CameraLens.hpp"
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace device {

struct CameraOptions {
    int width = 640;
    int height = 480;
    float horizontalFieldOfView = 60.0f; // degrees; sources that know better use their own
    // Folder of page images the synthetic camera films (searched recursively for .png files).
    std::filesystem::path bookFolder;
    uint64_t seed = 1;    // synthetic noise and table pattern
    double folderFps = 0; // image folder: pictures per second, 0 = one per engine frame
    bool loop = true;     // video file and image folder start over at their end
};

class CameraSource {
  public:
    virtual ~CameraSource() = default;

    // "synthetic", "webcam", "video" or "folder".
    virtual std::string_view Kind() const = 0;
    // Fills `frame` (already sized RGB24 to the options' size) with the picture for simulated
    // time `time`. False when no new picture is available; the frame is then left as it was.
    virtual bool Grab(double time, engine::Texture& frame) = 0;
    virtual CameraLens Lens() const = 0;

    virtual bool HasTorch() const { return false; }
    virtual engine::Status SetTorch(bool on);
};

// Opens a source by name (all but "synthetic" come from the capture library, CaptureLibrary.hpp):
//   "synthetic"                     the bundled book on a table (options.bookFolder)
//   "webcam", "webcam:N", "/dev/videoN"   a V4L2 capture device
//   "video:PATH", or a file path     a video file
//   "folder:PATH", or a folder path  every image of the folder in name order
engine::Result<std::unique_ptr<CameraSource>> OpenCameraSource(std::string_view name,
                                                               const CameraOptions& options);

} // namespace device
