#include "device/tracker/PageSurface.hpp"

#include "device/tracker/TargetPose.hpp"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

constexpr double Robust = 6.0;       // pixels; a point further off counts as this far
constexpr double MaxCurvature = 8.0; // per page width (a quarter turn over a fifth of it)
constexpr double MinCurvature = 0.3; // per page width; less is flat
constexpr int MinBentPoints = 8;
// NOTE: points measured against the reference land within a pixel or so; the bent part's
// points near its start miss the flat page by little more than that.
constexpr double InlierPixels = 1.5;
// A bend must bring this many more points within InlierPixels, and most of those beyond its
// start that the flat page misses.
constexpr int MinGainPoints = 3;
constexpr double MinGainShare = 0.4;
constexpr int FromSteps = 10;
constexpr int CurvatureSteps = 17;
constexpr int GoldenSteps = 12;

struct Points {
    const PageView& view;
    const std::vector<cv::Point2f>& reference;
    const std::vector<cv::Point2f>& frame;
    std::vector<double> flat; // each point's robust cost on the flat page
    // NOTE: a bend moves a point only along the page's width and out of it, so the picture of
    // each point is its fixed part plus those two moves (PageView::Project, worked out once).
    cv::Vec3d across, out;      // picture (homogeneous) per reference pixel along u and out of it
    std::vector<cv::Vec3d> at0; // each point's picture with u = 0 and on the page
};

void Prepare(Points& p) {
    const PageView& v = p.view;
    const cv::Matx33d a = v.camera * v.rotation * v.unit;
    p.across = cv::Vec3d(a(0, 0), a(1, 0), a(2, 0));
    p.out = cv::Vec3d(a(0, 2), a(1, 2), a(2, 2));
    const cv::Vec3d down(a(0, 1), a(1, 1), a(2, 1));
    const cv::Vec3d origin = v.camera * v.translation - p.across * (v.reference.width / 2.0) -
                             down * (v.reference.height / 2.0);
    p.at0.resize(p.reference.size());
    for (size_t i = 0; i < p.reference.size(); ++i) {
        p.at0[i] = origin + down * double(p.reference[i].y);
    }
}

// PageView::Project of point i for a point past the bend's start, s reference pixels past it.
cv::Point2f BentPicture(const Points& p, size_t i, const PageBend& bend, double s) {
    double u = p.reference[i].x, z = 0;
    if (bend.curvature != 0) {
        const double k = bend.curvature;
        u = bend.from + bend.side * std::sin(k * s) / k;
        z = (1 - std::cos(k * s)) / k;
    }
    const cv::Vec3d c = p.at0[i] + p.across * u + p.out * z;
    if (c[2] <= 1e-9) {
        return {-1e6f, -1e6f};
    }
    return {static_cast<float>(c[0] / c[2]), static_cast<float>(c[1] / c[2])};
}

double Cost(double e2) {
    return std::min(e2, Robust * Robust);
}

double SquaredError(cv::Point2f a, cv::Point2f b) {
    const cv::Point2f d = a - b;
    return double(d.x) * d.x + double(d.y) * d.y;
}

// Total robust cost with the bend: points before it keep their flat cost.
double BendCost(const Points& p, const PageBend& bend, int* bentPoints = nullptr) {
    double cost = 0;
    int bent = 0;
    for (size_t i = 0; i < p.reference.size(); ++i) {
        const double u = p.reference[i].x;
        const double s = bend.side > 0 ? u - bend.from : bend.from - u;
        if (s <= 0) {
            cost += p.flat[i];
            continue;
        }
        ++bent;
        cost += Cost(SquaredError(BentPicture(p, i, bend, s), p.frame[i]));
    }
    if (bentPoints != nullptr) {
        *bentPoints = bent;
    }
    return cost;
}

// The best curvature for a bend's side and start: a coarse scan, then a golden-section search
// around the best step.
PageBend BestCurvature(const Points& p, int side, float from, double lo, double hi, double& cost) {
    PageBend bend{side, from, 0};
    double best = 1e300, bestK = 0;
    const double step = (hi - lo) / (CurvatureSteps - 1);
    for (int i = 0; i < CurvatureSteps; ++i) {
        bend.curvature = static_cast<float>(lo + step * i);
        const double c = BendCost(p, bend);
        if (c < best) {
            best = c;
            bestK = bend.curvature;
        }
    }
    double a = bestK - step, b = bestK + step;
    const double g = 0.6180339887498949;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    bend.curvature = static_cast<float>(x1);
    double f1 = BendCost(p, bend);
    bend.curvature = static_cast<float>(x2);
    double f2 = BendCost(p, bend);
    for (int i = 0; i < GoldenSteps; ++i) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            bend.curvature = static_cast<float>(x1);
            f1 = BendCost(p, bend);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            bend.curvature = static_cast<float>(x2);
            f2 = BendCost(p, bend);
        }
    }
    if (std::min(f1, f2) < best) {
        best = std::min(f1, f2);
        bestK = f1 < f2 ? x1 : x2;
    }
    bend.curvature = static_cast<float>(bestK);
    cost = best;
    return bend;
}

} // namespace

bool PageView::FromHomography(const cv::Matx33d& h, cv::Size referenceSize, float physicalWidth,
                              const CameraIntrinsics& intrinsics) {
    reference = referenceSize;
    camera = intrinsics.Matrix();
    const double w = referenceSize.width, hh = referenceSize.height;
    unit = physicalWidth / w;
    const cv::Point2d corners[4] = {{0, 0}, {w, 0}, {w, hh}, {0, hh}};
    cv::Point3f object[4];
    cv::Point2f image[4];
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * cv::Vec3d(corners[i].x, corners[i].y, 1.0);
        if (p[2] <= 0) {
            return false;
        }
        image[i] = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
        object[i] = cv::Point3f(static_cast<float>((corners[i].x - w / 2) * unit),
                                static_cast<float>((corners[i].y - hh / 2) * unit), 0.0f);
    }
    cv::Mat rvec, tvec;
    cv::Mat objectMat(4, 1, CV_32FC3, object), imageMat(4, 1, CV_32FC2, image);
    if (!cv::solvePnP(objectMat, imageMat, camera, cv::noArray(), rvec, tvec, false,
                      cv::SOLVEPNP_IPPE)) {
        return false;
    }
    cv::Rodrigues(rvec, rotation);
    translation = cv::Vec3d(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
    return true;
}

cv::Point2f PageView::Project(cv::Point2f r, const PageBend& bend) const {
    double u = r.x, z = 0;
    if (!bend.Flat()) {
        const double s = bend.side > 0 ? u - bend.from : bend.from - u;
        if (s > 0) {
            const double k = bend.curvature;
            u = bend.from + bend.side * std::sin(k * s) / k;
            z = (1 - std::cos(k * s)) / k;
        }
    }
    const cv::Vec3d object((u - reference.width / 2.0) * unit,
                           (r.y - reference.height / 2.0) * unit, z * unit);
    const cv::Vec3d c = rotation * object + translation;
    if (c[2] <= 1e-9) {
        return {-1e6f, -1e6f};
    }
    const cv::Vec3d p = camera * c;
    return {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
}

cv::Matx33d PageView::Homography() const {
    const cv::Matx33d toPage(unit, 0, -reference.width / 2.0 * unit, 0, unit,
                             -reference.height / 2.0 * unit, 0, 0, 1);
    const cv::Matx33d plane(rotation(0, 0), rotation(0, 1), translation[0], rotation(1, 0),
                            rotation(1, 1), translation[1], rotation(2, 0), rotation(2, 1),
                            translation[2]);
    return camera * plane * toPage;
}

double RefineSurface(PageView& view, PageBend& bend,
                     const std::vector<cv::Point2f>& referencePoints,
                     const std::vector<cv::Point2f>& framePoints) {
    const size_t n = referencePoints.size();
    const bool bent = !bend.Flat();
    const int unknowns = bent ? 8 : 6;
    const double width = view.reference.width;
    // Steps: rotation (radians), translation (page units), start (reference pixels), curvature
    // (per page width).
    const double steps[8] = {1e-4, 1e-4, 1e-4, 1e-4, 1e-4, 1e-4, 0.25, 1e-3};
    auto apply = [&](const double* d, PageView& v, PageBend& b) {
        cv::Matx33d turn;
        cv::Rodrigues(cv::Vec3d(d[0], d[1], d[2]), turn);
        v.rotation = turn * view.rotation;
        v.translation = view.translation + cv::Vec3d(d[3], d[4], d[5]);
        b = bend;
        if (bent) {
            b.from = static_cast<float>(std::clamp(bend.from + d[6], 0.0, width));
            b.curvature = static_cast<float>(std::clamp(
                bend.curvature + d[7] / width, -MaxCurvature / width, MaxCurvature / width));
        }
    };
    auto cost = [&](const PageView& v, const PageBend& b) {
        return SurfaceCost(v, b, referencePoints, framePoints);
    };
    double best = cost(view, bend);
    if (n < static_cast<size_t>(unknowns) * 2) {
        return best;
    }
    constexpr int Iterations = 6;
    constexpr double Soft = 2.0; // pixels; errors beyond weigh less and less
    double lambda = 1e-3;
    std::vector<cv::Point2f> at(n);
    std::vector<cv::Vec<double, 8>> jx(n), jy(n);
    for (int it = 0; it < Iterations; ++it) {
        PageView v = view;
        PageBend b = bend;
        for (size_t i = 0; i < n; ++i) {
            at[i] = view.Project(referencePoints[i], bend);
        }
        for (int k = 0; k < unknowns; ++k) {
            double d[8] = {};
            d[k] = steps[k];
            apply(d, v, b);
            for (size_t i = 0; i < n; ++i) {
                const cv::Point2f q = v.Project(referencePoints[i], b);
                jx[i][k] = (q.x - at[i].x) / steps[k];
                jy[i][k] = (q.y - at[i].y) / steps[k];
            }
        }
        cv::Matx<double, 8, 8> a;
        cv::Vec<double, 8> g;
        for (size_t i = 0; i < n; ++i) {
            const double ex = framePoints[i].x - at[i].x, ey = framePoints[i].y - at[i].y;
            const double e2 = ex * ex + ey * ey;
            const double w = 1.0 / (1.0 + e2 / (Soft * Soft));
            for (int r = 0; r < unknowns; ++r) {
                g[r] += w * (jx[i][r] * ex + jy[i][r] * ey);
                for (int c = 0; c < unknowns; ++c) {
                    a(r, c) += w * (jx[i][r] * jx[i][c] + jy[i][r] * jy[i][c]);
                }
            }
        }
        bool improved = false;
        for (int tries = 0; tries < 4 && !improved; ++tries) {
            cv::Matx<double, 8, 8> damped = a;
            for (int r = 0; r < 8; ++r) {
                damped(r, r) = r < unknowns ? a(r, r) * (1 + lambda) + 1e-9 : 1;
            }
            cv::Vec<double, 8> d;
            if (!cv::solve(damped, g, d, cv::DECOMP_CHOLESKY)) {
                break;
            }
            apply(d.val, v, b);
            const double c = cost(v, b);
            if (c < best) {
                best = c;
                view = v;
                bend = b;
                lambda = std::max(1e-6, lambda * 0.3);
                improved = true;
            } else {
                lambda *= 10;
            }
        }
        if (!improved) {
            break;
        }
    }
    return best;
}

double SurfaceCost(const PageView& view, const PageBend& bend,
                   const std::vector<cv::Point2f>& referencePoints,
                   const std::vector<cv::Point2f>& framePoints) {
    double c = 0;
    for (size_t i = 0; i < referencePoints.size(); ++i) {
        c += Cost(SquaredError(view.Project(referencePoints[i], bend), framePoints[i]));
    }
    return c;
}

bool BendStands(const PageView& flatView, const PageView& bentView, const PageBend& bend,
                const std::vector<cv::Point2f>& referencePoints,
                const std::vector<cv::Point2f>& framePoints) {
    // NOTE: on a flat page the bend's two more unknowns take off little of the points' noise;
    // a real bend leaves the flat page, even refitted to every point, a few times further off.
    // Points neither explains (flow gone astray) say nothing either way.
    constexpr double MaxShare = 0.4;
    constexpr double MinGainPerPoint = 0.1; // squared pixels
    if (bend.Flat()) {
        return false;
    }
    int bent = 0, counted = 0;
    double flatCost = 0, bentCost = 0;
    for (size_t i = 0; i < referencePoints.size(); ++i) {
        const cv::Point2f r = referencePoints[i];
        const double f = SquaredError(flatView.Project(r, {}), framePoints[i]);
        const double b = SquaredError(bentView.Project(r, bend), framePoints[i]);
        if (std::min(f, b) >= Robust * Robust) {
            continue;
        }
        ++counted;
        flatCost += Cost(f);
        bentCost += Cost(b);
        bent += (bend.side > 0 ? r.x - bend.from : bend.from - r.x) > 0 ? 1 : 0;
    }
    return bent >= MinBentPoints && bentCost < MaxShare * flatCost &&
           flatCost - bentCost > MinGainPerPoint * counted;
}

cv::Point2f BentPoint(const cv::Matx33d& homography, const PageView& view, const PageBend& bend,
                      cv::Point2f reference) {
    const double w =
        homography(2, 0) * reference.x + homography(2, 1) * reference.y + homography(2, 2);
    cv::Point2f flat(static_cast<float>((homography(0, 0) * reference.x +
                                         homography(0, 1) * reference.y + homography(0, 2)) /
                                        w),
                     static_cast<float>((homography(1, 0) * reference.x +
                                         homography(1, 1) * reference.y + homography(1, 2)) /
                                        w));
    if (bend.Flat()) {
        return flat;
    }
    return flat + view.Project(reference, bend) - view.Project(reference, {});
}

PageBend FitBend(const PageView& view, const std::vector<cv::Point2f>& referencePoints,
                 const std::vector<cv::Point2f>& framePoints, const PageBend& prior,
                 bool fullSearch, bool afresh) {
    Points p{view, referencePoints, framePoints, {}, {}, {}, {}};
    Prepare(p);
    p.flat.resize(referencePoints.size());
    double flatCost = 0;
    for (size_t i = 0; i < referencePoints.size(); ++i) {
        p.flat[i] = Cost(SquaredError(view.Project(referencePoints[i], {}), framePoints[i]));
        flatCost += p.flat[i];
    }
    const double width = view.reference.width;
    const double limit = MaxCurvature / width;
    PageBend best{};
    double bestCost = flatCost;
    auto consider = [&](int side, float from, double lo, double hi) {
        double cost = 0;
        PageBend b = BestCurvature(p, side, from, lo, hi, cost);
        int bent = 0;
        BendCost(p, b, &bent);
        if (bent >= MinBentPoints && cost < bestCost) {
            bestCost = cost;
            best = b;
        }
    };
    if (!prior.Flat()) {
        for (double d : {-0.04, -0.015, 0.0, 0.015, 0.04}) {
            const float from = static_cast<float>(std::clamp(prior.from + d * width, 0.0, width));
            consider(prior.side, from, prior.curvature - 0.5 * std::fabs(prior.curvature),
                     prior.curvature + 0.5 * std::fabs(prior.curvature));
        }
    }
    if (fullSearch || prior.Flat()) {
        for (int side : {-1, 1}) {
            for (int i = 0; i < FromSteps; ++i) {
                const double at = (i + 0.5) / FromSteps;
                consider(side, static_cast<float>((side > 0 ? at : 1 - at) * width), -limit, limit);
            }
        }
        // The coarse steps are refined around the best.
        if (!best.Flat()) {
            const PageBend coarse = best;
            for (double d : {-0.03, -0.015, 0.015, 0.03}) {
                const float from =
                    static_cast<float>(std::clamp(coarse.from + d * width, 0.0, width));
                consider(coarse.side, from, coarse.curvature - 0.4 * std::fabs(coarse.curvature),
                         coarse.curvature + 0.4 * std::fabs(coarse.curvature));
            }
        }
    }
    // A bend already seen stands when nothing explains the points better.
    if (best.Flat() && !prior.Flat() && !fullSearch) {
        best = prior;
    }
    // NOTE: a bend has three more unknowns than a flat page; it is kept only where it brings
    // clearly more points onto the surface, so a flat page does not shimmer into a slight curl.
    if (best.Flat() || std::fabs(best.curvature) * width < MinCurvature) {
        return {};
    }
    int missed = 0, gained = 0;
    for (size_t i = 0; i < referencePoints.size(); ++i) {
        const float u = referencePoints[i].x;
        if ((best.side > 0 ? u - best.from : best.from - u) <= 0) {
            continue;
        }
        const bool flat = SquaredError(view.Project(referencePoints[i], {}), framePoints[i]) <=
                          InlierPixels * InlierPixels;
        const bool bent = SquaredError(view.Project(referencePoints[i], best), framePoints[i]) <=
                          InlierPixels * InlierPixels;
        missed += flat ? 0 : 1;
        gained += (bent ? 1 : 0) - (flat ? 1 : 0);
    }
    // A bend already seen stays unless the flat page explains more.
    const double needed =
        prior.Flat() || afresh ? std::max<double>(MinGainPoints, MinGainShare * missed) : 0.0;
    if (gained < needed) {
        return {};
    }
    return best;
}

} // namespace device
