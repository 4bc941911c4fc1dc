/*
 * Turns the homography of a page into its corners in the picture and its position and rotation
 * relative to the camera. ComputePose stores homography and bend, derives the view from them and
 * the intrinsics, then projects the corners through that surface. Only when a view exists does it
 * go on to the pose in space.
 */
#include "device/tracker/TargetPose.hpp"

#include <cmath>

namespace device {

namespace {

// Divides by four times one quaternion component, so each branch picks one that is not near zero:
// w when the trace is positive, otherwise the one with the largest diagonal entry. A half turn
// about x, diagonal (1, -1, -1), has trace -1 and gives s = 4, x = 1, w = 0. Expects a proper
// rotation matrix.
engine::Quat QuatFromMatrix(const cv::Matx33d& m) {
    double trace = m(0, 0) + m(1, 1) + m(2, 2);
    double x, y, z, w;
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m(2, 1) - m(1, 2)) / s;
        y = (m(0, 2) - m(2, 0)) / s;
        z = (m(1, 0) - m(0, 1)) / s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        double s = std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2)) * 2;
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        double s = std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2)) * 2;
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        double s = std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1)) * 2;
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
            static_cast<float>(w)};
}

} // namespace

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height,
                                                   double horizontalDegrees) {
    CameraIntrinsics c;
    c.width = width;
    c.height = height;
    // Dividing by 360 rather than 180 halves the angle: 640 pixels at 60 degrees give 320 /
    // tan(30°) = 554.3. Pixels are taken as square, so fy equals fx whatever the height.
    c.fx = c.fy = (width / 2.0) / std::tan(horizontalDegrees * CV_PI / 360.0);
    c.cx = width / 2.0;
    c.cy = height / 2.0;
    return c;
}

cv::Point2f TargetPose::Project(cv::Point2f reference) const {
    return BentPoint(homography, view, bend, reference);
}

void ComputePose(const cv::Matx33d& homography, cv::Size referenceSize, float physicalWidth,
                 const CameraIntrinsics& camera, const PageBend& bend, TargetPose& pose) {
    pose.homography = homography;
    pose.bend = bend;
    const double w = referenceSize.width, h = referenceSize.height;
    const cv::Point2f reference[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    // Project reads homography, view and bend, so all three must be set before the corners below.
    // Without a view the corners come from the flat homography, and position and rotation keep the
    // values pose came in with.
    if (!pose.view.FromHomography(homography, referenceSize, physicalWidth, camera)) {
        pose.bend = {};
        for (int i = 0; i < 4; ++i) {
            cv::Vec3d p = homography * cv::Vec3d(reference[i].x, reference[i].y, 1.0);
            pose.corners[i] =
                cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        pose.corners[i] = pose.Project(reference[i]);
    }
    // NOTE: OpenCV's camera looks down +z with y down; ours has y up. Flipping y on both sides
    // (F R F) keeps a proper rotation and turns the picture frame into our target space.
    const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, 1);
    cv::Matx33d rotation = flip * pose.view.rotation * flip;
    pose.rotation = QuatFromMatrix(rotation);
    // A vector takes the flip once, where the rotation takes it on both sides, so only y changes
    // sign.
    pose.position = {static_cast<float>(pose.view.translation[0]),
                     static_cast<float>(-pose.view.translation[1]),
                     static_cast<float>(pose.view.translation[2])};
}

} // namespace device
