#pragma once
// Follows one found page from frame to frame: points on the page are carried by pyramidal
// optical flow, a robust homography is refitted from them, the outline and correlation checks
// run again, and the corners are smoothed so a still page does not shimmer. Every few frames the
// page is aligned with its reference again, so small flow errors do not add up.
//
// A frame in which the page cannot be followed (a hand over it, a flash, a burst of blur) does
// not lose it while the picture under its last pose still looks like the page: the pose is held
// and the points are laid out again. It is given up when that picture no longer matches for a
// few frames, or when nothing clear has been seen for longer than a held moment.
//
// A page that bends (PageBend) is surveyed against its reference in the frames after it is
// found and whenever it is aligned again; its points are followed where the bent surface puts
// them, and the bend is refitted to them every frame.
#include "device/tracker/PageCheck.hpp"
#include "device/tracker/PageSurface.hpp"
#include "device/tracker/ReferenceAlign.hpp"
#include "device/tracker/TargetPose.hpp"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace device {

struct Detection;
struct PageSupport;

class TargetFollower {
  public:
    enum class Outcome {
        Followed, // measured in this frame
        Held,     // not measured; the last pose stands
        Gone,
    };

    // camera: the intrinsics for this frame size; must outlive the following.
    void Begin(const TargetModel& model, const Detection& found, cv::Size frameSize,
               const CameraIntrinsics& camera);
    Outcome Step(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current,
                 ReferenceAlign& align);
    // For a page held in this frame, once the frame's features are known: whether they speak
    // for it where it was (it is aligned again), against it (gone after a few such frames), or
    // not at all (held a while).
    Outcome Judge(const PageSupport& support, const std::vector<cv::Mat>& current,
                  ReferenceAlign& align);
    // A fresh detection of the same page: take its homography and points.
    void Refresh(const Detection& found);
    bool Holding() const { return held_ > 0; }

    const cv::Matx33d& Homography() const { return smoothed_; }
    const PageBend& Bend() const { return bend_; }
    // Where the page's surface puts a reference point, in frame pixels.
    cv::Point2f Where(cv::Point2f reference) const;

  private:
    bool Flow(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current,
              cv::Matx33d& h);
    bool Matches(const cv::Matx33d& h, const std::vector<cv::Mat>& current,
                 PageCheck::Correlation& c) const;
    // reach: pyramid levels the alignment's flow may climb (ReferenceAlign::Align); a bent page
    // is measured along its surface, reaching as its measurements do.
    bool Anchor(const std::vector<cv::Mat>& current, const PageCheck::Correlation& c, int reach,
                ReferenceAlign& align);
    // The largest distance between where the two homographies put a page corner.
    float CornerShift(const cv::Matx33d& a, const cv::Matx33d& b) const;
    Outcome Hold(const std::vector<cv::Mat>& current);
    void Seed(const std::vector<cv::Point2f>& framePoints,
              const std::vector<cv::Point2f>& referencePoints);
    void UpdateView();
    // The bend and the flat part's pose refined together to measured points; raw_ follows.
    void Refine(const std::vector<cv::Point2f>& reference,
                const std::vector<cv::Point2f>& measured);
    // Keeps the bend (refined) only if it explains the points clearly better than a flat page.
    void JudgeBend(const PageView& view, const std::vector<cv::Point2f>& reference,
                   const std::vector<cv::Point2f>& measured);
    // The camera's view of raw_'s plane; null when there is none.
    const PageView* View() const;
    // Fits the bend to the points the last alignment measured.
    void Survey(const ReferenceAlign& align);
    // Measures a bent page against its reference drawn along its surface, and refits the flat
    // part and the bend to that; nothing for a flat page. confirm: the bend was only guessed.
    // False when nothing was measured or a guess did not stand.
    bool MeasureSurface(const cv::Mat& frame, float gain, float offset, ReferenceAlign& align,
                        bool confirm);
    void Smooth(const cv::Matx33d& raw, bool snap);

    const TargetModel* model_ = nullptr;
    const CameraIntrinsics* camera_ = nullptr;
    PageBend bend_;
    PageBend rejected_; // the last bend JudgeBend turned down
    mutable PageView view_;
    mutable bool viewValid_ = false, viewDirty_ = true;
    cv::Size frame_;
    cv::Matx33d raw_ = cv::Matx33d::eye();
    cv::Matx33d smoothed_ = cv::Matx33d::eye();
    std::array<cv::Point2f, 4> corners_{};
    std::vector<cv::Point2f> reference_, points_, next_, keptReference_, keptPoints_;
    std::vector<cv::Point2f> seedReference_, seedPoints_;
    std::vector<cv::Point2f> flatReference_, flatPoints_; // a bent page's flat part, in Flow
    std::vector<uint8_t> status_, mask_;
    std::vector<float> error_;
    PageCheck::Correlation heldCorrelation_; // at the last pose, in the frame it was held in
    int seeded_ = 0;
    int sinceAnchor_ = 0;
    int surveysLeft_ = 0;
    int anchors_ = 0;
    int sinceSurface_ = 0;
    float travel_ = 0; // corner motion since the last alignment, pixels
    int held_ = 0;     // frames in a row without a measurement
    int absent_ = 0;   // of those, frames in which the page's place showed something else
};

} // namespace device
