#include "device/tracker/Features.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

struct View {
    float tilt;  // compression 1/cos(angle) along the direction
    float angle; // direction of the tilt, degrees
    int features;
    int levels = 8; // scale levels, 1.2 apart
};

// NOTE: face-on plus tilted views in the manner of affine simulation: about 46 degrees in four
// directions, about 62 degrees in five and about 67 degrees in six, so a page tilted up to 65
// degrees in any direction meets descriptors made for nearly its own view.
// The face-on view reaches down to a page some 80 pixels wide (a far page in the frame); its
// feature count keeps as many at each of the first eight levels as eight levels had of 2500.
constexpr View Views[] = {
    {1.0f, 0, 2900, 12}, {1.45f, 0, 450},  {1.45f, 45, 450}, {1.45f, 90, 450},
    {1.45f, 135, 450},   {2.1f, 0, 450},   {2.1f, 36, 450},  {2.1f, 72, 450},
    {2.1f, 108, 450},    {2.1f, 144, 450}, {2.6f, 0, 600},   {2.6f, 30, 600},
    {2.6f, 60, 600},     {2.6f, 90, 600},  {2.6f, 120, 600}, {2.6f, 150, 600}};

cv::Mat TiltAffine(float tilt, float angleDeg, cv::Size size, cv::Size& outSize) {
    // Rotate by -angle, compress x by 1/tilt, rotate back; then shift into view.
    double a = angleDeg * CV_PI / 180.0;
    cv::Matx22d r(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
    cv::Matx22d s(1.0 / tilt, 0, 0, 1);
    cv::Matx22d m = r * s * r.t();
    cv::Point2d corners[4] = {{0, 0},
                              {double(size.width), 0},
                              {double(size.width), double(size.height)},
                              {0, double(size.height)}};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const cv::Point2d& c : corners) {
        cv::Vec2d p = m * cv::Vec2d(c.x, c.y);
        minX = std::min(minX, p[0]);
        minY = std::min(minY, p[1]);
        maxX = std::max(maxX, p[0]);
        maxY = std::max(maxY, p[1]);
    }
    outSize = cv::Size(static_cast<int>(std::ceil(maxX - minX)),
                       static_cast<int>(std::ceil(maxY - minY)));
    return (cv::Mat_<double>(2, 3) << m(0, 0), m(0, 1), -minX, m(1, 0), m(1, 1), -minY);
}

} // namespace

FeatureSet ExtractReferenceFeatures(const cv::Mat& gray) {
    FeatureSet out;
    std::vector<cv::Mat> descriptors;
    for (size_t v = 0; v < std::size(Views); ++v) {
        const View& view = Views[v];
        cv::Ptr<cv::ORB> orb = cv::ORB::create(view.features, 1.2f, view.levels, 19, 0, 2,
                                               cv::ORB::HARRIS_SCORE, 31, 12);
        cv::Mat image = gray;
        cv::Mat affine, inverse;
        if (view.tilt > 1.0f) {
            cv::Size size;
            affine = TiltAffine(view.tilt, view.angle, gray.size(), size);
            cv::Mat blurred;
            // NOTE: blur across the compressed direction before squeezing so the view looks
            // like a camera's picture of the tilted page, not an aliased one.
            cv::GaussianBlur(gray, blurred, cv::Size(), 0.8 * std::sqrt(view.tilt * view.tilt - 1));
            cv::warpAffine(blurred, image, affine, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(0));
            cv::invertAffineTransform(affine, inverse);
        }
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat d;
        cv::Mat mask;
        if (!affine.empty()) {
            mask = cv::Mat::zeros(image.size(), CV_8U);
            cv::Mat ones(gray.size(), CV_8U, cv::Scalar(255));
            cv::warpAffine(ones, mask, affine, image.size(), cv::INTER_NEAREST);
            cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 3);
        }
        orb->detectAndCompute(image, mask, keypoints, d);
        for (int i = 0; i < static_cast<int>(keypoints.size()); ++i) {
            cv::KeyPoint k = keypoints[i];
            if (!inverse.empty()) {
                const double* m = inverse.ptr<double>(0);
                const double* n = inverse.ptr<double>(1);
                float x = static_cast<float>(m[0] * k.pt.x + m[1] * k.pt.y + m[2]);
                float y = static_cast<float>(n[0] * k.pt.x + n[1] * k.pt.y + n[2]);
                k.pt = {x, y};
            }
            if (k.pt.x < 0 || k.pt.y < 0 || k.pt.x >= gray.cols || k.pt.y >= gray.rows) {
                continue;
            }
            out.keypoints.push_back(k);
            out.views.push_back(static_cast<uint8_t>(v));
            descriptors.push_back(d.row(i));
        }
    }
    if (!descriptors.empty()) {
        cv::vconcat(descriptors, out.descriptors);
    } else {
        out.descriptors.create(0, 32, CV_8U);
    }
    return out;
}

FrameFeatures::FrameFeatures(int maxFeatures, int levels)
    : orb_(cv::ORB::create(maxFeatures, 1.2f, levels, 19, 0, 2, cv::ORB::FAST_SCORE, 31, 20)) {}

void FrameFeatures::Extract(const cv::Mat& gray, FeatureSet& out, float scale,
                            const cv::Mat& mask) {
    cv::Scalar mean, stddev;
    cv::meanStdDev(gray, mean, stddev);
    // NOTE: a dim or washed-out frame has weak corners; the threshold follows the contrast.
    int threshold = std::clamp(static_cast<int>(stddev[0] * 0.35), 4, 20);
    orb_->setFastThreshold(threshold);
    out.keypoints.clear();
    orb_->detectAndCompute(gray, mask, out.keypoints, out.descriptors);
    if (scale != 1.0f) {
        const float shift = 0.5f * (scale - 1);
        for (cv::KeyPoint& k : out.keypoints) {
            k.pt = k.pt * scale + cv::Point2f(shift, shift);
            k.size *= scale;
        }
    }
}

} // namespace device
