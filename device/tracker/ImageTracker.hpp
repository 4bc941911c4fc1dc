#pragma once
// The image tracker: recognises attached targets in camera frames and follows them. Frames are
// given on the main thread; found and lost notifications are delivered at the end of that call,
// on the same thread, after every target's state and pose for the frame are in place. The image
// work runs on the tracker's own thread while the caller waits (OpenCV allocates as it goes).
//
// Targets are not owned; a target detaches itself when destroyed, and the tracker clears
// its targets' link to it when it goes first.
#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/PageCheck.hpp"
#include "device/tracker/ReferenceAlign.hpp"
#include "device/tracker/TargetFollower.hpp"
#include "device/tracker/TargetPose.hpp"
#include "device/tracker/TargetRecogniser.hpp"

#include "engine/assets/Texture.hpp"
#include "engine/base/WorkerThread.hpp"

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

namespace device {

struct TrackerSettings {
    // While something is tracked, the whole frame is searched for other pages this often.
    int searchInterval = 4;
    int frameFeatures = 500;
    // Searches alternate between the frame and the frame at half resolution.
    bool halvedSearches = true;
    // Pages followed at once; more pages in view wait for one of these to go.
    int maxTracked = 4;
};

class ImageTracker {
  public:
    explicit ImageTracker(TrackerSettings settings = {});
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Starting is idempotent; stopping loses every tracked target (with its lost notification).
    void Start();
    void Stop();
    bool IsRunning() const { return running_; }

    // Attaching loads the target's data if it has a data source (or as soon as it gets one); a
    // target that cannot load stays attached but inactive. Attaching twice is harmless.
    // Detaching drops tracking without a notification.
    void Attach(ImageTarget& target);
    void Detach(ImageTarget& target);
    bool IsAttached(const ImageTarget& target) const;
    int AttachedCount() const;

    void SetCameraIntrinsics(const CameraIntrinsics& camera) { camera_ = camera; }
    const CameraIntrinsics& CameraIntrinsicsUsed() const { return camera_; }

    // One camera frame (RGB or RGBA texture, or an 8-bit grayscale picture).
    void ProcessFrame(const engine::Texture& frame);
    void ProcessFrame(const cv::Mat& gray);

    RecogniserSettings& Recogniser() { return recogniser_.settings; }

  private:
    friend class ImageTarget;
    struct Slot {
        ImageTarget* target = nullptr; // null: detached during a notification walk
        std::unique_ptr<TargetModel> model;
        int modelIndex = -1;
        bool following = false;
        TargetFollower follower;
    };
    struct Pending {
        size_t slot;
        ImageTarget* target;
        bool found;
    };

    void TargetChanged(ImageTarget& target);
    void RebuildModels();
    // Everything but the notifications, which go out afterwards on the caller's thread.
    void Track(const cv::Mat& gray);
    const std::vector<cv::Mat>& Pyramid();
    const cv::Mat& FlowFrame();
    // Where a search of an image of `size` (the frame scaled by `scale`) takes its features;
    // empty for everywhere.
    const cv::Mat& SearchMask(cv::Size size, float scale);
    void Lose(size_t slot);
    // Loses the other pages that lie mostly under the one just found in this slot.
    void LoseCovered(size_t found);
    void Publish(size_t slot, const cv::Matx33d& h);
    void Deliver();
    void Compact();

    TrackerSettings settings_;
    CameraIntrinsics camera_;
    CameraIntrinsics frameCamera_; // camera_ for this frame's size
    bool running_ = false;
    bool modelsDirty_ = true;
    std::vector<Slot> slots_;
    std::vector<int> modelSlot_; // model index -> slot
    TargetRecogniser recogniser_;
    FrameFeatures features_, halvedFeatures_;
    FeatureSet frameSet_;
    std::vector<Detection> detections_;
    std::vector<uint8_t> skip_;
    std::vector<Pending> pending_;
    std::vector<cv::Point2f> overlap_;
    ReferenceAlign align_;
    cv::Mat gray_, converted_, levelled_, searchMask_, noMask_;
    double flowLevel_ = 0; // mean brightness the flow's frames are brought to
    cv::Size frameSize_;
    std::vector<cv::Mat> pyramid_, previous_;
    bool pyramidBuilt_ = false, previousValid_ = false;
    int framesSinceSearch_ = 0;
    uint64_t searches_ = 0;
    int eagerSearches_ = 0; // frames still to be searched after a page was found
    int delivering_ = 0;
    engine::WorkerThread worker_;
};

} // namespace device
