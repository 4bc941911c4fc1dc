/*
 * Turns one target's data source into loaded TargetData, reading the file at most once per source
 * and keeping either the data or the text of the error. Setting a source discards both and loads
 * straight away only if a tracker is attached; otherwise loading waits for a call to Load, which
 * ImageTracker::Attach makes. With a tracker attached, each change of the data is reported through
 * TargetChanged, because the tracker's model is prepared from that data.
 */
#include "device/tracker/ImageTarget.hpp"

#include "device/tracker/ImageTracker.hpp"
#include "engine/assets/Assets.hpp"

#include "engine/base/OutsideFile.hpp"
#include "engine/base/PlatformLog.hpp"

#include <cstdlib>

namespace device {

namespace {

// NOTE: a data source names a file inside the shipped folder; absolute paths and ".." steps
// would let a template read any file on the machine.
bool StaysInside(const std::filesystem::path& relative) {
    // A Windows path such as "C:page.dat" has a root name without being absolute, so it needs its
    // own test.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

ImageTarget::~ImageTarget() {
    if (tracker_ != nullptr) {
        tracker_->Detach(*this);
    }
}

std::filesystem::path ImageTarget::StreamingRoot() const {
    if (!streamingRoot_.empty()) {
        return streamingRoot_;
    }
    return engine::DefaultAssetsRoot() / "StreamingAssets";
}

void ImageTarget::SetDataSource(TargetPathKind kind, std::string path) {
    kind_ = kind;
    path_ = std::move(path);
    name_ = std::filesystem::path(path_).stem().string();
    loadError_.clear();
    // The tracker is told while data_ is null, so it drops the model made from the freed data even
    // if the new source then fails to load.
    if (data_ != nullptr) {
        data_.reset();
        if (tracker_ != nullptr) {
            tracker_->TargetChanged(*this);
        }
    }
    if (tracker_ != nullptr) {
        (void)Load();
    }
}

engine::Status ImageTarget::Load() {
    if (data_ != nullptr) {
        return engine::Status::Success();
    }
    // A remembered failure is returned without reading or logging again until SetDataSource or
    // SetData clears it.
    if (!loadError_.empty()) {
        return engine::Error{loadError_};
    }
    std::filesystem::path file = path_;
    if (path_.empty()) {
        loadError_ = "no data source";
    } else if (kind_ == TargetPathKind::StreamingAssets) {
        if (StaysInside(path_)) {
            // NOTE: a link in the folder may point anywhere; what it leads to must be inside.
            auto real = engine::RealPathInside(StreamingRoot(), StreamingRoot() / path_);
            if (real) {
                file = *real;
            } else {
                loadError_ = real.ErrorText();
            }
        } else {
            loadError_ = "path leaves the streaming assets folder";
        }
    }
    if (loadError_.empty()) {
        engine::Result<TargetData> data = TargetFile::Load(file);
        if (data) {
            data_ = std::make_unique<TargetData>(std::move(data).Value());
        } else {
            loadError_ = data.ErrorText();
        }
    }
    if (!loadError_.empty()) {
        engine::PlatformLog::Error("ImageTarget " + path_ + " not loaded: " + loadError_);
        return engine::Error{loadError_};
    }
    if (tracker_ != nullptr) {
        tracker_->TargetChanged(*this);
    }
    return engine::Status::Success();
}

void ImageTarget::SetData(TargetData data) {
    // The name is copied first, since the data is moved from two lines below.
    name_ = data.name;
    loadError_.clear();
    data_ = std::make_unique<TargetData>(std::move(data));
    if (tracker_ != nullptr) {
        tracker_->TargetChanged(*this);
    }
}

} // namespace device
