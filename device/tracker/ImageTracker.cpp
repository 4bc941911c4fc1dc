#include "device/tracker/ImageTracker.hpp"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>

namespace device {

namespace {

constexpr int PyramidLevels = 3;
constexpr double LightStep = 0.02;
constexpr int MinHalvedWidth = 320;
constexpr int EagerSearches = 3;
// Per cent of the frame's features taken from the halved frame (a quarter of the pixels).
constexpr int HalvedShare = 60;
const cv::Size FlowWindow(15, 15);

} // namespace

ImageTracker::ImageTracker(TrackerSettings settings)
    : settings_(settings), features_(settings.frameFeatures),
      halvedFeatures_(settings.frameFeatures * HalvedShare / 100) {}

ImageTracker::~ImageTracker() {
    for (Slot& s : slots_) {
        if (s.target != nullptr) {
            s.target->tracker_ = nullptr;
            s.target->tracked_ = false;
        }
    }
}

void ImageTracker::Start() {
    if (!running_) {
        searches_ = 0; // the first search after a start looks at the whole frame
        eagerSearches_ = 0;
    }
    running_ = true;
}

void ImageTracker::Stop() {
    running_ = false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Lose(i);
    }
    previousValid_ = false;
    if (delivering_ == 0) {
        Deliver();
    }
}

void ImageTracker::Attach(ImageTarget& target) {
    if (target.tracker_ == this) {
        return;
    }
    if (target.tracker_ != nullptr) {
        target.tracker_->Detach(target);
    }
    target.tracker_ = this;
    slots_.push_back(Slot{});
    slots_.back().target = &target;
    modelsDirty_ = true;
    if (target.IsLoaded()) {
        TargetChanged(target);
    } else if (!target.Path().empty()) {
        // A failure is logged by the target and leaves it attached but inactive.
        (void)target.Load();
    }
}

void ImageTracker::Detach(ImageTarget& target) {
    for (Slot& s : slots_) {
        if (s.target == &target) {
            s.target = nullptr;
            s.following = false;
        }
    }
    target.tracker_ = nullptr;
    target.tracked_ = false;
    modelsDirty_ = true;
    if (delivering_ == 0) {
        Compact();
    }
}

bool ImageTracker::IsAttached(const ImageTarget& target) const {
    return target.tracker_ == this;
}

int ImageTracker::AttachedCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                          [](const Slot& s) { return s.target != nullptr; }));
}

void ImageTracker::TargetChanged(ImageTarget& target) {
    for (Slot& s : slots_) {
        if (s.target != &target) {
            continue;
        }
        s.following = false;
        target.tracked_ = false;
        s.model.reset();
        if (target.data_ != nullptr) {
            s.model = std::make_unique<TargetModel>();
            s.model->Prepare(*target.data_);
        }
    }
    modelsDirty_ = true;
}

void ImageTracker::Compact() {
    std::erase_if(slots_, [](const Slot& s) { return s.target == nullptr; });
}

void ImageTracker::RebuildModels() {
    if (delivering_ == 0) {
        Compact();
    }
    std::vector<const TargetModel*> models;
    modelSlot_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].modelIndex = -1;
        if (slots_[i].target != nullptr && slots_[i].model != nullptr) {
            slots_[i].modelIndex = static_cast<int>(models.size());
            models.push_back(slots_[i].model.get());
            modelSlot_.push_back(static_cast<int>(i));
        }
    }
    recogniser_.SetModels(models);
    skip_.assign(models.size(), 0);
    modelsDirty_ = false;
}

const std::vector<cv::Mat>& ImageTracker::Pyramid() {
    if (!pyramidBuilt_) {
        cv::buildOpticalFlowPyramid(FlowFrame(), pyramid_, FlowWindow, PyramidLevels, false);
        pyramidBuilt_ = true;
    }
    return pyramid_;
}

const cv::Mat& ImageTracker::FlowFrame() {
    // NOTE: optical flow takes a change of brightness for motion, so a frame whose light jumped
    // (a flicker, the torch, auto-exposure) is brought to the level of the frames before it;
    // that level then follows the light by a little each frame. Every fourth row is plenty for
    // the mean.
    const cv::Mat rows(gray_.rows / 4, gray_.cols, CV_8U, gray_.data, gray_.step[0] * 4);
    const double mean = cv::mean(rows)[0];
    if (flowLevel_ <= 0) {
        flowLevel_ = mean;
    }
    const double gain = flowLevel_ / std::max(mean, 1.0);
    flowLevel_ += std::clamp(mean - flowLevel_, -LightStep * flowLevel_, LightStep * flowLevel_);
    if (std::abs(gain - 1) <= LightStep) {
        return gray_;
    }
    gray_.convertTo(levelled_, CV_8U, gain);
    return levelled_;
}

void ImageTracker::ProcessFrame(const engine::Texture& frame) {
    if (!running_ || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    const int type = frame.format == engine::PixelFormat::RGB24 ? CV_8UC3 : CV_8UC4;
    cv::Mat pixels(frame.height, frame.width, type, const_cast<uint8_t*>(frame.pixels.data()),
                   frame.Stride());
    worker_.Run([&] {
        cv::cvtColor(pixels, converted_,
                     type == CV_8UC3 ? cv::COLOR_RGB2GRAY : cv::COLOR_RGBA2GRAY);
        Track(converted_);
    });
    Deliver();
}

void ImageTracker::ProcessFrame(const cv::Mat& gray) {
    if (!running_ || gray.empty() || gray.type() != CV_8UC1) {
        return;
    }
    worker_.Run([&] { Track(gray); });
    Deliver();
}

// Everything but the notifications, which go out on the caller's thread.
void ImageTracker::Track(const cv::Mat& gray) {
    if (modelsDirty_) {
        RebuildModels();
    }
    if (gray.size() != frameSize_) {
        previousValid_ = false;
    }
    gray_ = gray;
    frameSize_ = gray.size();
    pyramidBuilt_ = false;
    frameCamera_ = camera_;
    if (camera_.width != frameSize_.width || camera_.height != frameSize_.height) {
        // NOTE: a frame of another size than the intrinsics were given for is the same lens
        // at another resolution.
        const double sx = double(frameSize_.width) / camera_.width;
        const double sy = double(frameSize_.height) / camera_.height;
        frameCamera_.fx *= sx;
        frameCamera_.cx *= sx;
        frameCamera_.fy *= sy;
        frameCamera_.cy *= sy;
        frameCamera_.width = frameSize_.width;
        frameCamera_.height = frameSize_.height;
    }

    bool following = false, doubtful = false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.following || s.target == nullptr) {
            continue;
        }
        TargetFollower::Outcome outcome = TargetFollower::Outcome::Gone;
        if (previousValid_) {
            outcome = s.follower.Step(previous_, Pyramid(), align_);
        }
        if (outcome == TargetFollower::Outcome::Gone) {
            Lose(i);
            continue;
        }
        Publish(i, s.follower.Homography());
        following = true;
        doubtful = doubtful || outcome == TargetFollower::Outcome::Held;
    }

    // NOTE: while a page is held without being measured the whole frame is searched every
    // frame, so it is taken up again as soon as it can be recognised; so it is for a few frames
    // after a page was found, as its facing page is likely to come into view with it.
    const bool eager = eagerSearches_ > 0;
    if (!following || doubtful || eager || ++framesSinceSearch_ >= settings_.searchInterval) {
        framesSinceSearch_ = 0;
        eagerSearches_ = std::max(0, eagerSearches_ - 1);
        // NOTE: every other search looks at the frame halved: a blurred, large or steeply
        // tilted page shows sharper corners there, while a far page needs every pixel.
        const bool halved =
            settings_.halvedSearches && (searches_++ & 1) != 0 && gray_.cols >= MinHalvedWidth;
        const cv::Mat& image = halved ? Pyramid()[1] : gray_;
        const cv::Mat& mask = SearchMask(image.size(), halved ? 0.5f : 1.0f);
        if (halved) {
            halvedFeatures_.Extract(image, frameSet_, 2.0f, mask);
        } else {
            features_.Extract(image, frameSet_, 1.0f, mask);
        }
        for (size_t m = 0; m < modelSlot_.size(); ++m) {
            const Slot& s = slots_[modelSlot_[m]];
            skip_[m] = s.following && !s.follower.Holding() ? 1 : 0;
        }
        detections_.clear();
        recogniser_.Detect(
            frameSet_, frameSize_, skip_,
            [this]() -> const std::vector<cv::Mat>& { return Pyramid(); }, halved ? 1 : 0,
            detections_);
        int followed = static_cast<int>(
            std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.following; }));
        for (const Detection& d : detections_) {
            const size_t i = static_cast<size_t>(modelSlot_[d.model]);
            Slot& s = slots_[i];
            if (s.following) {
                s.follower.Refresh(d);
            } else if (followed < settings_.maxTracked) {
                s.follower.Begin(*s.model, d, frameSize_, frameCamera_);
                ++followed;
                eagerSearches_ = EagerSearches;
            } else {
                continue;
            }
            s.following = true;
            following = true;
            Publish(i, s.follower.Homography());
            LoseCovered(i);
        }
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (!s.following || !s.follower.Holding()) {
                continue;
            }
            const PageSupport support =
                recogniser_.Support(*s.model, s.follower.Homography(), frameSet_, frameSize_);
            if (s.follower.Judge(support, Pyramid(), align_) == TargetFollower::Outcome::Gone) {
                Lose(i);
            } else {
                Publish(i, s.follower.Homography());
            }
        }
    }

    if (following) {
        Pyramid();
        std::swap(previous_, pyramid_);
        previousValid_ = true;
    } else {
        previousValid_ = false;
        flowLevel_ = 0;
    }
}

const cv::Mat& ImageTracker::SearchMask(cv::Size size, float scale) {
    // NOTE: the search takes its features elsewhere than on pages followed and measured in this
    // frame, so the frame's share of features goes to pages not yet found (a facing page).
    bool any = false;
    for (const Slot& s : slots_) {
        if (!s.following || s.target == nullptr || s.follower.Holding()) {
            continue;
        }
        if (!any) {
            searchMask_.create(size, CV_8U);
            searchMask_.setTo(cv::Scalar(255));
            any = true;
        }
        cv::Point quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i] = cv::Point(cvRound(s.target->pose_.corners[i].x * scale),
                                cvRound(s.target->pose_.corners[i].y * scale));
        }
        cv::fillConvexPoly(searchMask_, quad, 4, cv::Scalar(0));
    }
    return any ? searchMask_ : noMask_;
}

void ImageTracker::Publish(size_t slot, const cv::Matx33d& h) {
    Slot& s = slots_[slot];
    ImageTarget& t = *s.target;
    ComputePose(h, t.data_->size, t.data_->physicalWidth, frameCamera_, s.follower.Bend(), t.pose_);
    if (!t.tracked_) {
        t.tracked_ = true;
        pending_.push_back({slot, &t, true});
    }
}

void ImageTracker::LoseCovered(size_t found) {
    const std::array<cv::Point2f, 4>& a = slots_[found].target->pose_.corners;
    const double areaA = std::abs(cv::contourArea(a));
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (i == found || !s.following || s.target == nullptr) {
            continue;
        }
        const std::array<cv::Point2f, 4>& b = s.target->pose_.corners;
        const double areaB = std::abs(cv::contourArea(b));
        const float common = cv::intersectConvexConvex(a, b, overlap_);
        // NOTE: two pages cannot lie in one place; the one just recognised there is the one seen.
        if (common > 0.5 * std::min(areaA, areaB)) {
            Lose(i);
        }
    }
}

void ImageTracker::Lose(size_t slot) {
    Slot& s = slots_[slot];
    s.following = false;
    if (s.target != nullptr && s.target->tracked_) {
        s.target->tracked_ = false;
        pending_.push_back({slot, s.target, false});
    }
}

void ImageTracker::Deliver() {
    ++delivering_;
    // Index walk: listeners may stop the tracker (adding losses) or detach targets.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending p = pending_[i];
        if (p.slot < slots_.size() && slots_[p.slot].target == p.target) {
            (p.found ? p.target->onFound : p.target->onLost).Emit(*p.target);
        }
    }
    pending_.clear();
    if (--delivering_ == 0 && modelsDirty_) {
        Compact();
    }
}

} // namespace device
