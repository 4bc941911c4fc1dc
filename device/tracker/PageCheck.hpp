#pragma once
// Checks that a homography can be a page seen by a camera, and that the picture under it looks
// like the page: a zero-mean correlation of a small copy of the reference with the frame
// sampled through the homography, at the pyramid level that matches the page's size there.
#include "device/tracker/TargetData.hpp"

#include <opencv2/core.hpp>

#include <vector>

namespace device {

// What the tracker keeps of a loaded target beyond its data.
struct TargetModel {
    const TargetData* data = nullptr;
    cv::Mat patch;                        // CV_32F, small blurred copy of the reference
    double patchStep = 1;                 // reference pixels per patch pixel
    std::vector<cv::Point2f> trackPoints; // strong reference corners, spread over the page

    // Needs only the stored features and patch, not the reference picture.
    void Prepare(const TargetData& source);
    // The reference halved again and again (0 = itself), made when first asked for (the
    // picture is decoded then); empty when the picture cannot be decoded.
    const std::vector<cv::Mat>& Levels() const;

  private:
    mutable std::vector<cv::Mat> levels_;
};

namespace PageCheck {

// False for a mirrored, folded, tiny or wildly stretched page outline.
bool Plausible(const cv::Matx33d& h, cv::Size reference, cv::Size frame);

struct Correlation {
    float score = -1;   // -1..1
    float coverage = 0; // share of the page inside the frame
    // Frame brightness ~ gain * reference brightness + offset over the page.
    float gain = 1, offset = 0;
    // The page cut into cells: those with texture in the reference and inside the frame, and
    // those of them that correlate on their own. A hand or a glare spot over part of the page
    // leaves the rest matching; a view of something else matches in almost none.
    int cells = 0, matchingCells = 0;
    float MatchingShare() const { return cells > 0 ? float(matchingCells) / float(cells) : 0; }
};
// pyramid: frame at full, half, quarter ... resolution (level 0 = the frame).
Correlation Correlate(const TargetModel& model, const cv::Matx33d& h,
                      const std::vector<cv::Mat>& pyramid);

} // namespace PageCheck

} // namespace device
