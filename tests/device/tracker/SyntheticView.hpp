#pragma once
// Camera pictures of a page for recogniser tests and the benchmark: the page is placed in
// front of a pinhole camera (fill, roll, tilt, shift), drawn over a cluttered background, then
// covered, blurred, dimmed and made noisy. The true homography comes with every picture.
#include "device/tracker/TargetPose.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <cstdint>

namespace pbtest {

struct ViewSpec {
    float fill = 0.4f;  // share of the picture the page covers
    float roll = 0;     // in-plane rotation, degrees
    float tilt = 0;     // degrees away from facing the camera
    float tiltAxis = 0; // direction of the tilt axis in the page plane, degrees
    float shiftX = 0;   // page centre offset, share of picture width
    float shiftY = 0;
    float blur = 0;  // motion blur length, pixels
    float light = 1; // brightness factor
    float noise = 2; // sensor noise, gray levels
    float cover = 0; // share of the page hidden behind a hand-like patch
    uint32_t seed = 1;
};

struct View {
    cv::Mat gray;
    cv::Matx33d homography; // reference pixels -> picture pixels
    std::array<cv::Point2f, 4> corners;
};

inline cv::Mat Clutter(cv::Size size, uint32_t seed) {
    cv::RNG rng(seed * 7919u + 17u);
    cv::Mat low(size.height / 16 + 1, size.width / 16 + 1, CV_8U);
    rng.fill(low, cv::RNG::UNIFORM, 60, 200);
    cv::Mat out;
    cv::resize(low, out, size, 0, 0, cv::INTER_CUBIC);
    for (int i = 0; i < 25; ++i) {
        cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        cv::Point b(rng.uniform(0, size.width), rng.uniform(0, size.height));
        int v = rng.uniform(0, 255);
        switch (i % 3) {
        case 0:
            cv::line(out, a, b, cv::Scalar(v), rng.uniform(1, 6), cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(out, a, a + cv::Point(rng.uniform(10, 80), rng.uniform(10, 80)),
                          cv::Scalar(v), cv::FILLED);
            break;
        default:
            cv::circle(out, a, rng.uniform(5, 40), cv::Scalar(v), cv::FILLED, cv::LINE_AA);
        }
    }
    cv::GaussianBlur(out, out, cv::Size(0, 0), 1.2);
    return out;
}

// A page of random shapes and letters, different for every seed.
inline cv::Mat TestPage(uint32_t seed, cv::Size size = {480, 680}) {
    cv::RNG rng(seed * 104729u + 3u);
    cv::Mat page(size, CV_8U, cv::Scalar(rng.uniform(150, 240)));
    for (int i = 0; i < 160; ++i) {
        cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        int v = rng.uniform(0, 255);
        int r = rng.uniform(4, 40);
        switch (i % 4) {
        case 0:
            cv::circle(page, c, r, cv::Scalar(v), cv::FILLED, cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(page, c, c + cv::Point(rng.uniform(6, 60), rng.uniform(6, 60)),
                          cv::Scalar(v), cv::FILLED);
            break;
        case 2: {
            cv::Point tri[3] = {c, c + cv::Point(r, rng.uniform(-r, r)),
                                c + cv::Point(rng.uniform(-r, r), r)};
            cv::fillConvexPoly(page, tri, 3, cv::Scalar(v), cv::LINE_AA);
            break;
        }
        default: {
            char text[2] = {static_cast<char>('A' + rng.uniform(0, 26)), 0};
            cv::putText(page, text, c, cv::FONT_HERSHEY_SIMPLEX, rng.uniform(0.6, 2.0),
                        cv::Scalar(v), rng.uniform(1, 4), cv::LINE_AA);
        }
        }
    }
    return page;
}

// Reference-to-picture homography for a page of reference size `ref` placed as shot says.
inline cv::Matx33d PlacePage(cv::Size ref, const ViewSpec& shot,
                             const device::CameraIntrinsics& cam) {
    const double w = 1.0, h = double(ref.height) / ref.width;
    auto rotation = [&]() {
        double a = shot.tiltAxis * CV_PI / 180, t = shot.tilt * CV_PI / 180;
        cv::Vec3d axis(std::cos(a), std::sin(a), 0);
        cv::Matx33d k(0, -axis[2], axis[1], axis[2], 0, -axis[0], -axis[1], axis[0], 0);
        cv::Matx33d tilt = cv::Matx33d::eye() + std::sin(t) * k + (1 - std::cos(t)) * (k * k);
        double r = shot.roll * CV_PI / 180;
        cv::Matx33d roll(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
        return tilt * roll;
    }();
    const cv::Matx33d scale(w / ref.width, 0, -w / 2, 0, w / ref.width, -h / 2, 0, 0, 1);
    auto homography = [&](double z) {
        cv::Vec3d t(shot.shiftX * cam.width * z / cam.fx, shot.shiftY * cam.height * z / cam.fy, z);
        cv::Matx33d rt(rotation(0, 0), rotation(0, 1), t[0], rotation(1, 0), rotation(1, 1), t[1],
                       rotation(2, 0), rotation(2, 1), t[2]);
        return cam.Matrix() * rt * scale;
    };
    auto area = [&](const cv::Matx33d& hm) {
        cv::Point2d c[4];
        const cv::Vec3d r[4] = {{0, 0, 1},
                                {double(ref.width), 0, 1},
                                {double(ref.width), double(ref.height), 1},
                                {0, double(ref.height), 1}};
        for (int i = 0; i < 4; ++i) {
            cv::Vec3d p = hm * r[i];
            c[i] = {p[0] / p[2], p[1] / p[2]};
        }
        double a = 0;
        for (int i = 0; i < 4; ++i) {
            a += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
        }
        return std::abs(a) / 2;
    };
    const double want = shot.fill * cam.width * cam.height;
    double z = std::sqrt(cam.fx * cam.fy * w * h / want);
    for (int i = 0; i < 4; ++i) {
        z *= std::sqrt(area(homography(z)) / want);
    }
    cv::Matx33d hm = homography(z);
    return hm * (1.0 / hm(2, 2));
}

inline View RenderView(const cv::Mat& page, cv::Size ref, const ViewSpec& shot,
                       const device::CameraIntrinsics& cam = {}) {
    View v;
    v.homography = PlacePage(ref, shot, cam);
    const cv::Size size(cam.width, cam.height);
    // The page picture may be larger than the reference; map its pixels through the reference,
    // halving it first until it is not much finer than its image (a lens integrates, a
    // point-sampled warp would sparkle).
    cv::Mat source = page;
    cv::Matx33d fromPage = v.homography * cv::Matx33d(double(ref.width) / page.cols, 0, 0, 0,
                                                      double(ref.height) / page.rows, 0, 0, 0, 1);
    auto width = [&](const cv::Matx33d& hm, int cols) {
        cv::Vec3d a = hm * cv::Vec3d(0, 0, 1), b = hm * cv::Vec3d(cols, 0, 1);
        return std::hypot(a[0] / a[2] - b[0] / b[2], a[1] / a[2] - b[1] / b[2]);
    };
    while (width(fromPage, source.cols) / source.cols < 0.6 && source.cols > 64) {
        cv::pyrDown(source, source);
        fromPage = fromPage * cv::Matx33d(2, 0, 0.5, 0, 2, 0.5, 0, 0, 1);
    }
    v.gray = Clutter(size, shot.seed);
    cv::Mat warped, mask;
    cv::warpPerspective(source, warped, fromPage, size, cv::INTER_LINEAR);
    cv::warpPerspective(cv::Mat(source.size(), CV_8U, cv::Scalar(255)), mask, fromPage, size,
                        cv::INTER_NEAREST);
    warped.copyTo(v.gray, mask);
    const cv::Vec3d r[4] = {{0, 0, 1},
                            {double(ref.width), 0, 1},
                            {double(ref.width), double(ref.height), 1},
                            {0, double(ref.height), 1}};
    for (int i = 0; i < 4; ++i) {
        cv::Vec3d p = v.homography * r[i];
        v.corners[i] = cv::Point2f(float(p[0] / p[2]), float(p[1] / p[2]));
    }
    cv::RNG rng(shot.seed * 31u + 5u);
    if (shot.cover > 0) {
        // A flat patch over the right part of the page (reference x from 1 - cover to 1).
        const cv::Vec3d q[4] = {{ref.width * (1 - shot.cover), -10, 1},
                                {ref.width + 10.0, -10, 1},
                                {ref.width + 10.0, ref.height + 10.0, 1},
                                {ref.width * (1 - shot.cover), ref.height + 10.0, 1}};
        cv::Point poly[4];
        for (int i = 0; i < 4; ++i) {
            cv::Vec3d p = v.homography * q[i];
            poly[i] = cv::Point(int(p[0] / p[2]), int(p[1] / p[2]));
        }
        cv::fillConvexPoly(v.gray, poly, 4, cv::Scalar(rng.uniform(90, 170)), cv::LINE_AA);
    }
    if (shot.blur > 1) {
        const int k = static_cast<int>(std::ceil(shot.blur)) | 1;
        cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
        cv::line(kernel, cv::Point(0, k / 2), cv::Point(k - 1, k / 2), cv::Scalar(1.0));
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(v.gray, v.gray, -1, kernel);
    }
    cv::Mat f;
    v.gray.convertTo(f, CV_32F, shot.light);
    if (shot.noise > 0) {
        cv::Mat n(size, CV_32F);
        rng.fill(n, cv::RNG::NORMAL, 0, shot.noise);
        f += n;
    }
    f.convertTo(v.gray, CV_8U);
    return v;
}

inline float CornerError(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    float e = 0;
    for (int i = 0; i < 4; ++i) {
        e = std::max(e, static_cast<float>(cv::norm(a[i] - b[i])));
    }
    return e;
}

} // namespace pbtest
