#pragma once
// Sub-pixel alignment of a page with the frame: the reference is drawn through the homography,
// brought to the frame's light, and matched to the frame by optical flow at spread page corners;
// the homography is refitted from those. It measures against the reference itself, so a page
// followed from frame to frame can be pulled back where its small flow errors have added up.
#include "device/tracker/PageCheck.hpp"
#include "device/tracker/PageSurface.hpp"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace device {

class ReferenceAlign {
  public:
    // h: the homography to start from, replaced when the alignment holds. gain and offset:
    // frame brightness against the reference's (PageCheck::Correlate). On success the points
    // measured (reference and frame positions of the inliers) are left in the two vectors.
    // reach: pyramid levels the flow may climb, 1 for a start within a few pixels, 3 for one
    // some 20 pixels off. minDetail: fails without measuring when the frame holds less than
    // this share of the copy's detail (Detail()).
    bool Align(const TargetModel& model, const cv::Mat& frame, float gain, float offset, int reach,
               cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
               std::vector<cv::Point2f>& framePoints, float minDetail = 0);

    // The same on a frame blurred by motion: the copy is streaked like the frame (direction and
    // length measured on it) before it is compared, so the flow meets a like picture.
    bool AlignStreaked(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
                       int reach, cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
                       std::vector<cv::Point2f>& framePoints);
    struct StreakSeen {
        float length = 0; // frame pixels
        float angle = 0;  // degrees
    };
    // The streak the last AlignStreaked drew the copy with.
    const StreakSeen& Streak() const { return streak_; }

    // The same on level `level` of the frame's pyramid (0 = the frame), for a blurred frame:
    // h and the points stay in the frame's pixels.
    bool AlignAt(const TargetModel& model, const std::vector<cv::Mat>& pyramid, int level,
                 float gain, float offset, int reach, cv::Matx33d& h,
                 std::vector<cv::Point2f>& referencePoints, std::vector<cv::Point2f>& framePoints,
                 float minDetail = 0);
    // Measures a bent page: the reference drawn over the frame along the page's surface (in
    // strips across the bend), the points measured as in Align and left in MeasuredReference()
    // and MeasuredFrame(); the caller fits the surface to them. False when too few measure.
    bool MeasureSurface(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
                        int reach, const PageView& view, const PageBend& bend);

    // The frame's detail against the page copy's in the last alignment, about 1 when sharp.
    float Detail() const { return detail_; }
    // Every point the last alignment measured (before the fit picked its inliers), reference and
    // frame positions; empty when it measured none. A bent page's far part shows here.
    const std::vector<cv::Point2f>& MeasuredReference() const { return measuredReference_; }
    const std::vector<cv::Point2f>& MeasuredFrame() const { return measuredFrame_; }

  private:
    // Align, the copy streaked first when `streak`.
    bool Measure(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
                 int reach, cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
                 std::vector<cv::Point2f>& framePoints, float minDetail, bool streak);
    // Draws the copy through h into drawn_ (the frame box around the picked points, left in box).
    bool Draw(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
              const cv::Matx33d& h, cv::Rect& box);
    // The homography from the measured points; their inliers into the two vectors.
    bool Fit(cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
             std::vector<cv::Point2f>& framePoints);
    // Measures the streak of the frame's box against drawn_ and streaks drawn_ alike.
    void StreakCopy(const cv::Mat& frame, const cv::Rect& box);
    // A line of `length` pixels along dir, centred, in kernel_.
    void StreakKernel(float length, cv::Point2d dir);
    // Picks at most `most` spread page points and where `where` puts them in the frame.
    template <typename WhereFn>
    void Pick(const TargetModel& model, cv::Size frame, WhereFn&& where, size_t most);
    // The frame box around the picked points.
    cv::Rect Box(cv::Size frame) const;
    // The reference level not much finer than the page at `scale` frame pixels per reference
    // pixel; `toLevel` maps level pixels to reference pixels.
    const cv::Mat* Source(const TargetModel& model, double scale, cv::Matx33d& toLevel) const;
    // Flow from the drawn copy (drawn_, the box's size) to the frame at the picked points;
    // fills the measured points.
    bool Track(const cv::Mat& frame, const cv::Rect& box, int reach, float minDetail);

    std::vector<cv::Point2f> reference_, predicted_, measured_;
    std::vector<cv::Point2f> measuredReference_, measuredFrame_;
    std::vector<uint8_t> status_, mask_;
    std::vector<float> error_, residuals_;
    cv::Mat lit_, drawn_;
    cv::Mat halfCopy_, halfFrame_, gradX_, gradY_, streaked_, frameFloat_, kernel_;
    StreakSeen streak_;
    std::array<cv::Point2f, 4> outline_{}; // the page's corners in the frame, as drawn
    cv::Mat inside_;
    float detail_ = 1;
};

} // namespace device
