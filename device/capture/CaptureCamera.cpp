/*
 * Brings frames from a webcam or a video file into one texture of the size set in the options. The
 * two kinds share the object but take separate paths: a webcam's capture thread fills latest_
 * under mutex_ and Grab takes the newest from there, while a video has no thread and Grab reads
 * the file itself up to the frame that is due. Both paths end in ToTexture. Once the webcam thread
 * runs, it is the one user of capture_.
 */
#include "device/capture/CaptureCamera.hpp"

#include "device/capture/Torch.hpp"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>

namespace device {

engine::Result<std::unique_ptr<CaptureCamera>>
CaptureCamera::OpenWebcam(int index, const CameraOptions& options) {
    auto cam = std::make_unique<CaptureCamera>(options, true);
    cam->devicePath_ = "/dev/video" + std::to_string(index);
    try {
        if (!cam->capture_.open(index, cv::CAP_V4L2)) {
            return engine::Error{"cannot open webcam " + cam->devicePath_};
        }
        // The size is only asked for; ToTexture scales whatever size the driver delivers.
        cam->capture_.set(cv::CAP_PROP_FRAME_WIDTH, options.width);
        cam->capture_.set(cv::CAP_PROP_FRAME_HEIGHT, options.height);
    } catch (const cv::Exception& e) {
        return engine::Error{"cannot open webcam " + cam->devicePath_ + ": " + e.what()};
    }
    // Started last, when capture_ is open and configured. The raw pointer stays good when the
    // unique_ptr is moved, and the destructor joins the thread.
    cam->thread_ = std::thread([c = cam.get()] { c->CaptureLoop(); });
    return cam;
}

engine::Result<std::unique_ptr<CaptureCamera>>
CaptureCamera::OpenVideo(const std::filesystem::path& file, const CameraOptions& options) {
    auto cam = std::make_unique<CaptureCamera>(options, false);
    cam->file_ = file;
    try {
        // NOTE: FFmpeg only. Trying every back end would scan USB for still cameras and hand a
        // file FFmpeg cannot read to GStreamer, which writes a plugin cache into the user's home.
        if (!cam->capture_.open(file.string(), cv::CAP_FFMPEG)) {
            return engine::Error{"cannot open video " + file.string()};
        }
        double fps = cam->capture_.get(cv::CAP_PROP_FPS);
        // A rate of 0, of 1000 or more, or NaN falls back to 30; 25 stays 25.
        cam->fps_ = fps > 0 && fps < 1000 ? fps : 30;
    } catch (const cv::Exception& e) {
        return engine::Error{"cannot open video " + file.string() + ": " + e.what()};
    }
    return cam;
}

CaptureCamera::CaptureCamera(const CameraOptions& options, bool webcam)
    : options_(options), lens_(CameraLens::FromFieldOfView(options.width, options.height,
                                                           options.horizontalFieldOfView)),
      webcam_(webcam) {}

CaptureCamera::~CaptureCamera() {
    // The thread uses the members, so it has to end before they go. stop_ is looked at between
    // reads, so the join can last as long as one read.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CaptureCamera::CaptureLoop() {
    cv::Mat frame;
    while (!stop_) {
        bool ok = false;
        try {
            ok = capture_.read(frame);
        } catch (const cv::Exception&) {
            // An exception leaving the thread function would end the program, so it counts as a
            // failed read.
            ok = false;
        }
        if (!ok || frame.empty()) {
            // NOTE: read() waits for the next frame itself; a device that stopped delivering is
            // polled again a little later rather than in a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::lock_guard lock(mutex_);
        frame.copyTo(latest_);
        ++latestNumber_;
    }
}

void CaptureCamera::ToTexture(const cv::Mat& bgr, engine::Texture& frame) {
    if (frame.width != options_.width || frame.height != options_.height ||
        frame.format != engine::PixelFormat::RGB24) {
        frame = engine::Texture(options_.width, options_.height, engine::PixelFormat::RGB24);
    }
    // The view has no pixels of its own: OpenCV writes straight into the texture, because size and
    // type already match. It must be made after the texture is replaced.
    cv::Mat view(frame.height, frame.width, CV_8UC3, frame.pixels.data());
    if (bgr.cols == frame.width && bgr.rows == frame.height) {
        cv::cvtColor(bgr, view, cv::COLOR_BGR2RGB);
    } else {
        cv::resize(bgr, rgb_, view.size(), 0, 0, cv::INTER_AREA);
        cv::cvtColor(rgb_, view, cv::COLOR_BGR2RGB);
    }
    ++frame.version;
}

bool CaptureCamera::Grab(double time, engine::Texture& frame) {
    if (webcam_) {
        {
            // The lock covers only the copy, so colour conversion does not hold up the capture
            // thread.
            std::lock_guard lock(mutex_);
            if (latestNumber_ == takenNumber_ || latest_.empty()) {
                return false;
            }
            takenNumber_ = latestNumber_;
            latest_.copyTo(bgr_);
        }
        ToTexture(bgr_, frame);
        return true;
    }
    // At 30 fps, time 0.11 wants frame 3. If nextIndex_ is 2, frames 2 and 3 are read and only 3
    // is converted; at 0.12 frame 3 is wanted again and the answer is false.
    long want = static_cast<long>(std::floor(time * fps_));
    if (want < nextIndex_) {
        return false;
    }
    bool got = false;
    try {
        while (nextIndex_ <= want) {
            if (!capture_.read(bgr_) || bgr_.empty()) {
                if (!options_.loop || nextIndex_ == 0) {
                    return got;
                }
                // Start over: the file's frames repeat with the clock running on.
                capture_.set(cv::CAP_PROP_POS_FRAMES, 0);
                if (!capture_.read(bgr_) || bgr_.empty()) {
                    return got;
                }
            }
            // Counts on across a restart: in a ten-frame file, index 10 is the first frame again.
            ++nextIndex_;
            got = true;
        }
    } catch (const cv::Exception&) {
        return false;
    }
    ToTexture(bgr_, frame);
    return true;
}

bool CaptureCamera::HasTorch() const {
    return webcam_ && DeviceHasTorch(devicePath_);
}

engine::Status CaptureCamera::SetTorch(bool on) {
    if (!webcam_) {
        return engine::Error{"a video file has no torch"};
    }
    return SetDeviceTorch(devicePath_, on);
}

} // namespace device
