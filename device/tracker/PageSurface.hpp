#pragma once
// A page that is not quite flat: paper lying curled, or a page of an open book bending into the
// gutter. The page is flat up to a line across its width and from there follows a cylinder
// toward one edge (it bends along its width only). The flat part's pose is the page's pose; the
// bend moves the far edge's corners and whatever lies on the bent part.
#include <opencv2/core.hpp>

#include <vector>

namespace device {

struct CameraIntrinsics;

struct PageBend {
    int side = 0;        // 0 flat; +1 bends toward the right edge, -1 toward the left edge
    float from = 0;      // reference x where the bend starts
    float curvature = 0; // per reference pixel; > 0 bends away from the camera
    bool Flat() const { return side == 0 || curvature == 0; }
};

// The camera's view of a page's flat part, in reference pixels.
struct PageView {
    cv::Matx33d camera = cv::Matx33d::eye();
    cv::Matx33d rotation = cv::Matx33d::eye(); // page to camera (OpenCV axes: y down)
    cv::Vec3d translation{0, 0, 1};            // page centre in camera space, page units
    double unit = 1;                           // page units per reference pixel
    cv::Size reference;

    // The pose of the plane the homography maps (reference pixels to picture pixels); false
    // when it cannot be a view of a page in front of the camera.
    bool FromHomography(const cv::Matx33d& h, cv::Size referenceSize, float physicalWidth,
                        const CameraIntrinsics& intrinsics);
    // Where a reference point on the page's surface shows in the picture.
    cv::Point2f Project(cv::Point2f reference, const PageBend& bend) const;
    // Reference pixels to picture pixels for the flat part's plane.
    cv::Matx33d Homography() const;
};

// Where a page point shows: the flat part's homography moved by what the bend adds to the
// flat view (a flat page keeps exactly its homography's picture).
cv::Point2f BentPoint(const cv::Matx33d& homography, const PageView& view, const PageBend& bend,
                      cv::Point2f reference);

// The bend that best explains where the reference points were seen, given the flat part's
// view; flat when a bend does not explain them clearly better. prior: the bend of the last
// frame, searched near first (a full search also looks everywhere else). afresh: the prior is
// only a guess, and the bend found must earn its place as one on a flat page would.
PageBend FitBend(const PageView& view, const std::vector<cv::Point2f>& referencePoints,
                 const std::vector<cv::Point2f>& framePoints, const PageBend& prior,
                 bool fullSearch, bool afresh = false);

// Refines the flat part's view and the bend's start and curvature together (its side kept; a
// flat bend refines the view alone) to the points, weighting down points far off. Returns the
// points' robust cost as FitBend counts it.
double RefineSurface(PageView& view, PageBend& bend,
                     const std::vector<cv::Point2f>& referencePoints,
                     const std::vector<cv::Point2f>& framePoints);

// The points' robust cost on the surface, as FitBend and RefineSurface count it.
double SurfaceCost(const PageView& view, const PageBend& bend,
                   const std::vector<cv::Point2f>& referencePoints,
                   const std::vector<cv::Point2f>& framePoints);

// Whether a bend refined with RefineSurface explains the points clearly better than the flat
// page refined alike.
bool BendStands(const PageView& flatView, const PageView& bentView, const PageBend& bend,
                const std::vector<cv::Point2f>& referencePoints,
                const std::vector<cv::Point2f>& framePoints);

} // namespace device
