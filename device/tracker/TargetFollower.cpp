#include "device/tracker/TargetFollower.hpp"

#include "device/tracker/TargetRecogniser.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

constexpr int MaxPoints = 96;
constexpr int MinPoints = 10;
constexpr float Margin = 6.0f;
constexpr float MinCorrelation = 0.35f;
constexpr int MaxFailedChecks = 2;

cv::Point2f Apply(const cv::Matx33d& h, cv::Point2f p) {
    double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return {static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w),
            static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w)};
}

bool Inside(cv::Point2f p, cv::Size s) {
    return p.x >= Margin && p.y >= Margin && p.x < s.width - Margin && p.y < s.height - Margin;
}

} // namespace

void TargetFollower::Begin(const TargetModel& model, const Detection& found, cv::Size frameSize) {
    model_ = &model;
    frame_ = frameSize;
    failedChecks_ = 0;
    raw_ = found.homography;
    Smooth(raw_, true);
    Seed(found.framePoints, found.referencePoints);
}

void TargetFollower::Refresh(const Detection& found) {
    raw_ = found.homography;
    Smooth(raw_, false);
    Seed(found.framePoints, found.referencePoints);
}

void TargetFollower::Seed(const std::vector<cv::Point2f>& framePoints,
                          const std::vector<cv::Point2f>& referencePoints) {
    reference_.clear();
    points_.clear();
    // Measured points first, then spread corners of the reference projected into the frame.
    const size_t step = std::max<size_t>(1, framePoints.size() / (MaxPoints / 2));
    for (size_t i = 0; i < framePoints.size(); i += step) {
        reference_.push_back(referencePoints[i]);
        points_.push_back(framePoints[i]);
    }
    const std::vector<cv::Point2f>& spread = model_->trackPoints;
    const size_t room = MaxPoints - std::min<size_t>(MaxPoints, points_.size());
    size_t visible = 0;
    for (cv::Point2f r : spread) {
        visible += Inside(Apply(raw_, r), frame_) ? 1 : 0;
    }
    const size_t every = std::max<size_t>(1, visible / std::max<size_t>(1, room));
    size_t seen = 0;
    for (cv::Point2f r : spread) {
        cv::Point2f p = Apply(raw_, r);
        if (!Inside(p, frame_)) {
            continue;
        }
        if (seen++ % every == 0 && points_.size() < MaxPoints) {
            reference_.push_back(r);
            points_.push_back(p);
        }
    }
    seeded_ = static_cast<int>(points_.size());
}

bool TargetFollower::Step(const std::vector<cv::Mat>& previous,
                          const std::vector<cv::Mat>& current) {
    if (points_.size() < MinPoints) {
        return false;
    }
    cv::calcOpticalFlowPyrLK(
        previous, current, points_, next_, status_, error_, cv::Size(15, 15), 3,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.05));
    keptReference_.clear();
    keptPoints_.clear();
    for (size_t i = 0; i < points_.size(); ++i) {
        if (status_[i] && Inside(next_[i], frame_)) {
            keptReference_.push_back(reference_[i]);
            keptPoints_.push_back(next_[i]);
        }
    }
    if (static_cast<int>(keptPoints_.size()) < MinPoints) {
        return false;
    }
    cv::Mat h = cv::findHomography(keptReference_, keptPoints_, cv::RANSAC, 3.0, mask_, 200, 0.99);
    if (h.empty()) {
        return false;
    }
    int inliers = cv::countNonZero(mask_);
    if (inliers < MinPoints || inliers * 2 < static_cast<int>(keptPoints_.size())) {
        return false;
    }
    cv::Matx33d hm(h);
    if (!PageCheck::Plausible(hm, model_->data->image.size(), frame_)) {
        return false;
    }
    PageCheck::Correlation c = PageCheck::Correlate(*model_, hm, current);
    if (c.score < MinCorrelation || c.coverage < 0.15f) {
        if (++failedChecks_ >= MaxFailedChecks) {
            return false;
        }
    } else {
        failedChecks_ = 0;
    }
    raw_ = hm;
    Smooth(raw_, false);
    reference_.clear();
    points_.clear();
    for (size_t i = 0; i < keptPoints_.size(); ++i) {
        if (mask_[i]) {
            reference_.push_back(keptReference_[i]);
            points_.push_back(keptPoints_[i]);
        }
    }
    // NOTE: points fall away as the page turns or is covered; refill from the reference while
    // the homography is still good.
    if (static_cast<int>(points_.size()) * 3 < seeded_ * 2) {
        std::vector<cv::Point2f> framePoints = points_, referencePoints = reference_;
        Seed(framePoints, referencePoints);
    }
    return true;
}

void TargetFollower::Smooth(const cv::Matx33d& raw, bool snap) {
    const cv::Size ref = model_->data->image.size();
    const cv::Point2f refCorners[4] = {{0, 0},
                                       {float(ref.width), 0},
                                       {float(ref.width), float(ref.height)},
                                       {0, float(ref.height)}};
    std::array<cv::Point2f, 4> target;
    float motion = 0;
    for (int i = 0; i < 4; ++i) {
        target[i] = Apply(raw, refCorners[i]);
        cv::Point2f d = target[i] - corners_[i];
        motion = std::max(motion, std::sqrt(d.x * d.x + d.y * d.y));
    }
    // NOTE: still pages get heavy smoothing against sub-pixel jitter; moving pages follow at
    // once so the content never lags behind the paper.
    float alpha = snap ? 1.0f : std::clamp(0.3f + motion / 3.0f, 0.3f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        corners_[i] += (target[i] - corners_[i]) * alpha;
    }
    cv::Mat h = cv::getPerspectiveTransform(refCorners, corners_.data());
    smoothed_ = cv::Matx33d(h);
}

} // namespace device
