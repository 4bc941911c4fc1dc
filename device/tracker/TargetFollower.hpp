#pragma once
// Follows one found page from frame to frame: points on the page are carried by pyramidal
// optical flow, a robust homography is refitted from them, the outline and correlation checks
// run again, and the corners are smoothed so a still page does not shimmer.
#include "device/tracker/PageCheck.hpp"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace device {

struct Detection;

class TargetFollower {
  public:
    void Begin(const TargetModel& model, const Detection& found, cv::Size frameSize);
    // False when the page can no longer be followed (left the view, covered, not verified).
    bool Step(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current);
    // A fresh detection of the same page: take its homography and points.
    void Refresh(const Detection& found);

    const cv::Matx33d& Homography() const { return smoothed_; }

  private:
    void Seed(const std::vector<cv::Point2f>& framePoints,
              const std::vector<cv::Point2f>& referencePoints);
    void Smooth(const cv::Matx33d& raw, bool snap);

    const TargetModel* model_ = nullptr;
    cv::Size frame_;
    cv::Matx33d raw_ = cv::Matx33d::eye();
    cv::Matx33d smoothed_ = cv::Matx33d::eye();
    std::array<cv::Point2f, 4> corners_{};
    std::vector<cv::Point2f> reference_, points_, next_, keptReference_, keptPoints_;
    std::vector<uint8_t> status_, mask_;
    std::vector<float> error_;
    int seeded_ = 0;
    int failedChecks_ = 0;
};

} // namespace device
