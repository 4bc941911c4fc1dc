#pragma once
// Frames from a V4L2 webcam (captured on a thread of its own, the newest frame kept) or from a
// video file (read in step with the simulated clock, so a run over a file repeats exactly).
#include "device/camera/CameraSource.hpp"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <mutex>
#include <thread>

namespace device {

class CaptureCamera : public CameraSource {
  public:
    static engine::Result<std::unique_ptr<CaptureCamera>> OpenWebcam(int index,
                                                                     const CameraOptions& options);
    static engine::Result<std::unique_ptr<CaptureCamera>>
    OpenVideo(const std::filesystem::path& file, const CameraOptions& options);
    ~CaptureCamera() override;

    std::string_view Kind() const override { return webcam_ ? "webcam" : "video"; }
    bool Grab(double time, engine::Texture& frame) override;
    CameraLens Lens() const override { return lens_; }
    bool HasTorch() const override;
    engine::Status SetTorch(bool on) override;

    CaptureCamera(const CameraOptions& options, bool webcam);

  private:
    void CaptureLoop();
    void ToTexture(const cv::Mat& bgr, engine::Texture& frame);

    CameraOptions options_;
    CameraLens lens_;
    bool webcam_;
    std::string devicePath_; // "/dev/videoN" for the torch control
    std::filesystem::path file_;
    cv::VideoCapture capture_;
    double fps_ = 30;
    long nextIndex_ = 0; // video: index of the next frame the file gives
    cv::Mat bgr_, rgb_;

    // Webcam thread hand-over: the newest frame and its number.
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    cv::Mat latest_;
    uint64_t latestNumber_ = 0;
    uint64_t takenNumber_ = 0;
};

} // namespace device
