#pragma once
// One image target: where its data file is, its loaded data, whether it is tracked now and
// where, and the found and lost signals. Owned by whoever created it; the tracker it is attached
// to only points at it, and a target detaches itself when destroyed.
#include "device/tracker/TargetData.hpp"
#include "device/tracker/TargetPose.hpp"

#include "engine/base/Result.hpp"
#include "engine/base/Signal.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace device {

class ImageTracker;

enum class TargetPathKind {
    StreamingAssets, // relative to the folder of shipped target files
    Absolute,        // a path on this machine (tools, tests)
};

class ImageTarget {
  public:
    ImageTarget() = default;
    ~ImageTarget();
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;

    // The folder this target's streaming-assets path is read from; set it before the data
    // source. Empty: "$PB_ASSETS/StreamingAssets" or, without that variable, the source tree's
    // assets/StreamingAssets.
    void SetStreamingRoot(std::filesystem::path root) { streamingRoot_ = std::move(root); }
    std::filesystem::path StreamingRoot() const;

    // Sets where the data comes from; drops data loaded from an earlier source. An attached
    // target loads at once.
    void SetDataSource(TargetPathKind kind, std::string path);
    TargetPathKind PathKind() const { return kind_; }
    const std::string& Path() const { return path_; }

    // Reads the data file once; a failure is logged once and the target stays inactive.
    engine::Status Load();
    bool IsLoaded() const { return data_ != nullptr; }
    // Uses data already in memory (tools, tests, generated targets) instead of a file.
    void SetData(TargetData data);
    const TargetData* Data() const { return data_.get(); }

    // The file name without folder and extension (or the data's name when set directly).
    const std::string& Name() const { return name_; }
    bool IsTracked() const { return tracked_; }
    // Valid while tracked; the last pose seen otherwise.
    const TargetPose& Pose() const { return pose_; }
    ImageTracker* Tracker() const { return tracker_; }

    // Raised by the tracker on the main thread.
    engine::Signal<ImageTarget&> onFound;
    engine::Signal<ImageTarget&> onLost;

  private:
    friend class ImageTracker;

    TargetPathKind kind_ = TargetPathKind::StreamingAssets;
    std::filesystem::path streamingRoot_;
    std::string path_;
    std::string name_;
    std::unique_ptr<TargetData> data_;
    std::string loadError_;
    bool tracked_ = false;
    TargetPose pose_;
    ImageTracker* tracker_ = nullptr;
};

} // namespace device
