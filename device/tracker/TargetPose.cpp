#include "device/tracker/TargetPose.hpp"

#include <opencv2/calib3d.hpp>

#include <cmath>

namespace device {

namespace {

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
    c.fx = c.fy = (width / 2.0) / std::tan(horizontalDegrees * CV_PI / 360.0);
    c.cx = width / 2.0;
    c.cy = height / 2.0;
    return c;
}

void ComputePose(const cv::Matx33d& homography, cv::Size referenceSize, float physicalWidth,
                 const CameraIntrinsics& camera, TargetPose& pose) {
    pose.homography = homography;
    const double w = referenceSize.width, h = referenceSize.height;
    const cv::Point2d reference[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    cv::Point3f object[4];
    cv::Point2f image[4];
    const double scale = physicalWidth / w;
    for (int i = 0; i < 4; ++i) {
        cv::Vec3d p = homography * cv::Vec3d(reference[i].x, reference[i].y, 1.0);
        pose.corners[i] =
            cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
        image[i] = pose.corners[i];
        // Picture coordinates (y down) give the target frame with y flipped.
        object[i] = cv::Point3f(static_cast<float>((reference[i].x - w / 2) * scale),
                                static_cast<float>((reference[i].y - h / 2) * scale), 0.0f);
    }
    cv::Mat rvec, tvec;
    cv::Mat objectMat(4, 1, CV_32FC3, object), imageMat(4, 1, CV_32FC2, image);
    if (!cv::solvePnP(objectMat, imageMat, camera.Matrix(), cv::noArray(), rvec, tvec, false,
                      cv::SOLVEPNP_IPPE)) {
        return;
    }
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // NOTE: OpenCV's camera looks down +z with y down; ours has y up. Flipping y on both sides
    // (F R F) keeps a proper rotation and turns the picture frame into our target space.
    const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, 1);
    cv::Matx33d rotation = flip * r * flip;
    pose.rotation = QuatFromMatrix(rotation);
    pose.position = {static_cast<float>(tvec.at<double>(0)),
                     static_cast<float>(-tvec.at<double>(1)),
                     static_cast<float>(tvec.at<double>(2))};
}

} // namespace device
