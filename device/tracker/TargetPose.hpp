#pragma once
// Where a tracked page is: in the camera picture (homography from reference pixels, the four
// page corners) and in space relative to the camera.
//
// Spaces: camera space is x right, y up, z forward (the view direction). Target space has its
// origin at the page centre, x to the page's right edge, y to its top edge, z into the page
// (away from a camera that faces it), in the units of the target's physical width.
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
    // Reference-picture pixels to camera-picture pixels.
    cv::Matx33d homography = cv::Matx33d::eye();
    // Top-left, top-right, bottom-right, bottom-left page corners in camera-picture pixels.
    std::array<cv::Point2f, 4> corners{};
    // The target's origin and orientation in camera space.
    engine::Vec3 position{};
    engine::Quat rotation{};
};

// Fills corners, position and rotation from the homography.
void ComputePose(const cv::Matx33d& homography, cv::Size referenceSize, float physicalWidth,
                 const CameraIntrinsics& camera, TargetPose& pose);

} // namespace device
