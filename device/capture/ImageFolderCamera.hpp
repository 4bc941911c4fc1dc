#pragma once
// Frames from a folder of pictures (.png, .jpg, .jpeg, .bmp) in name order: one per engine frame,
// or at a set rate on the simulated clock; at the end it starts over or holds the last picture.
#include "device/camera/CameraSource.hpp"

#include <opencv2/core.hpp>

#include <vector>

namespace device {

class ImageFolderCamera : public CameraSource {
  public:
    static engine::Result<std::unique_ptr<ImageFolderCamera>>
    Open(const std::filesystem::path& folder, const CameraOptions& options);
    ImageFolderCamera(const CameraOptions& options, std::vector<std::filesystem::path> files);

    std::string_view Kind() const override { return "folder"; }
    bool Grab(double time, engine::Texture& frame) override;
    CameraLens Lens() const override { return lens_; }

    const std::vector<std::filesystem::path>& Files() const { return files_; }
    // Index of the picture shown last, or -1.
    long Shown() const { return shown_; }

  private:
    CameraOptions options_;
    CameraLens lens_;
    std::vector<std::filesystem::path> files_;
    long grabs_ = 0;
    long shown_ = -1;
    cv::Mat scratch_;
};

} // namespace device
