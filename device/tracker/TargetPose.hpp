#pragma once
// Where a tracked page is: in the camera picture (homography from reference pixels, the four
// page corners) and in space relative to the camera.
//
// Spaces: camera space is x right, y up, z forward (the view direction). Target space has its
// origin at the page centre, x to the page's right edge, y to its top edge, z into the page
// (away from a camera that faces it), in the units of the target's physical width.
#include "device/tracker/PageSurface.hpp"

#include "engine/base/Math.hpp"

#include <opencv2/core.hpp>

#include <array>

namespace device {

struct CameraIntrinsics {
    double fx = 554.3, fy = 554.3; // 640 x 480 with a 60 degree horizontal field of view
    double cx = 320, cy = 240;
    int width = 640, height = 480;

    static CameraIntrinsics FromFieldOfView(int width, int height, double horizontalDegrees);
    cv::Matx33d Matrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }
};

struct TargetPose {
    // Reference-picture pixels to camera-picture pixels, for the page's flat part.
    cv::Matx33d homography = cv::Matx33d::eye();
    // Top-left, top-right, bottom-right, bottom-left page corners in camera-picture pixels,
    // where the page's surface (bent or not) puts them.
    std::array<cv::Point2f, 4> corners{};
    // The target's origin and orientation in camera space (its flat part).
    engine::Vec3 position{};
    engine::Quat rotation{};
    // The page's surface: how it bends, and the camera's view of its flat part.
    PageBend bend;
    PageView view;

    // Camera-picture position of a reference-picture point on the page's surface.
    cv::Point2f Project(cv::Point2f reference) const;
};

// Fills corners, position, rotation and the view from the flat part's homography.
void ComputePose(const cv::Matx33d& homography, cv::Size referenceSize, float physicalWidth,
                 const CameraIntrinsics& camera, const PageBend& bend, TargetPose& pose);

} // namespace device
