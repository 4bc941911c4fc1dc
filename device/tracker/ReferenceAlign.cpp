#include "device/tracker/ReferenceAlign.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace device {

namespace {

constexpr size_t AlignPoints = 56;
// NOTE: a bend is told by the points on its bent part, often under half the page.
constexpr size_t SurfacePoints = 96;
constexpr size_t MinPoints = 20;
constexpr int BoxMargin = 24;
constexpr float ResidualFactor = 2.5f;
constexpr int SurfaceStrips = 16;
constexpr float MinSqueeze = 0.4f; // of the flat part's picture width
// Streak lengths tried for a blurred frame, in frame pixels.
constexpr float MaxStreak = 20.0f;
constexpr float StreakStep = 2.0f;
constexpr double StreakTolerance = 0.3; // fit threshold per pixel of streak
const cv::Size AlignWindow(11, 11);

cv::Point2d Project(const cv::Matx33d& h, cv::Point2f r) {
    const double w = h(2, 0) * r.x + h(2, 1) * r.y + h(2, 2);
    return {(h(0, 0) * r.x + h(0, 1) * r.y + h(0, 2)) / w,
            (h(1, 0) * r.x + h(1, 1) * r.y + h(1, 2)) / w};
}

// Mean difference of neighbouring pixels, from every other row and column.
double MeanDetail(const cv::Mat& grey) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y + 1 < grey.rows; y += 2) {
        const uint8_t* row = grey.ptr<uint8_t>(y);
        const uint8_t* below = grey.ptr<uint8_t>(y + 1);
        for (int x = 0; x + 1 < grey.cols; x += 2) {
            sum += std::abs(row[x + 1] - row[x]) + std::abs(below[x] - row[x]);
            ++n;
        }
    }
    return n > 0 ? sum / n : 0;
}

} // namespace

template <typename WhereFn>
void ReferenceAlign::Pick(const TargetModel& model, cv::Size frame, WhereFn&& where, size_t most) {
    measuredReference_.clear();
    measuredFrame_.clear();
    reference_.clear();
    predicted_.clear();
    for (cv::Point2f r : model.trackPoints) {
        const cv::Point2f p = where(r);
        if (p.x >= 8 && p.y >= 8 && p.x < frame.width - 8 && p.y < frame.height - 8) {
            reference_.push_back(r);
            predicted_.push_back(p);
        }
    }
    // An even pick of at most AlignPoints keeps the cost flat for large pages.
    if (reference_.size() > most) {
        const double step = double(reference_.size()) / most;
        for (size_t i = 0; i < most; ++i) {
            reference_[i] = reference_[static_cast<size_t>(i * step)];
            predicted_[i] = predicted_[static_cast<size_t>(i * step)];
        }
        reference_.resize(most);
        predicted_.resize(most);
    }
}

cv::Rect ReferenceAlign::Box(cv::Size frame) const {
    cv::Rect box = cv::boundingRect(predicted_);
    box.x -= BoxMargin;
    box.y -= BoxMargin;
    box.width += 2 * BoxMargin;
    box.height += 2 * BoxMargin;
    return box & cv::Rect(0, 0, frame.width, frame.height);
}

const cv::Mat* ReferenceAlign::Source(const TargetModel& model, double scale,
                                      cv::Matx33d& toLevel) const {
    // NOTE: the reference is taken from the level of its pyramid that is not much finer than
    // the page in the frame, so the drawn copy is not aliased where the camera's picture is
    // smooth.
    const std::vector<cv::Mat>& levels = model.Levels();
    if (levels.empty()) {
        return nullptr;
    }
    size_t level = 0;
    toLevel = cv::Matx33d::eye();
    while (scale < 0.6 && level + 1 < levels.size()) {
        ++level;
        toLevel = toLevel * cv::Matx33d(2, 0, 0.5, 0, 2, 0.5, 0, 0, 1);
        scale *= 2;
    }
    return &levels[level];
}

bool ReferenceAlign::Track(const cv::Mat& frame, const cv::Rect& box, int reach, float minDetail) {
    const cv::Point2f origin(float(box.x), float(box.y));
    for (cv::Point2f& p : predicted_) {
        p -= origin;
    }
    // NOTE: a blurred frame holds less detail than the sharp copy of the page; flow between the
    // two drifts, so the caller may rather measure on a coarser level.
    const cv::Rect inner = cv::boundingRect(predicted_) & cv::Rect(0, 0, box.width, box.height);
    const double drawnDetail = MeanDetail(drawn_(inner));
    detail_ =
        drawnDetail > 0 ? static_cast<float>(MeanDetail(frame(box)(inner)) / drawnDetail) : 1.0f;
    if (detail_ < minDetail) {
        return false;
    }
    measured_ = predicted_;
    cv::calcOpticalFlowPyrLK(
        drawn_, frame(box), predicted_, measured_, status_, error_, AlignWindow, reach,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 12, 0.02),
        cv::OPTFLOW_USE_INITIAL_FLOW);
    // NOTE: a point whose window takes in something that is not the page (a hand's edge, glare)
    // matches worse than the rest and is pulled off; such points are left out of the fit.
    residuals_.clear();
    for (size_t i = 0; i < measured_.size(); ++i) {
        if (status_[i]) {
            residuals_.push_back(error_[i]);
        }
    }
    float limit = std::numeric_limits<float>::max();
    if (!residuals_.empty()) {
        std::nth_element(residuals_.begin(), residuals_.begin() + residuals_.size() / 2,
                         residuals_.end());
        limit = ResidualFactor * residuals_[residuals_.size() / 2];
    }
    size_t n = 0;
    for (size_t i = 0; i < measured_.size(); ++i) {
        if (status_[i] && error_[i] <= limit) {
            reference_[n] = reference_[i];
            measured_[n] = measured_[i] + origin;
            ++n;
        }
    }
    reference_.resize(n);
    measured_.resize(n);
    measuredReference_ = reference_;
    measuredFrame_ = measured_;
    return n >= MinPoints;
}

bool ReferenceAlign::Draw(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
                          const cv::Matx33d& h, cv::Rect& box) {
    Pick(
        model, frame.size(), [&](cv::Point2f r) { return cv::Point2f(Project(h, r)); },
        AlignPoints);
    if (reference_.size() < MinPoints) {
        return false;
    }
    const cv::Point2d tl = Project(h, {0, 0});
    const cv::Point2d tr = Project(h, {float(model.data->size.width), 0});
    cv::Matx33d toLevel;
    const cv::Mat* source =
        Source(model, std::hypot(tr.x - tl.x, tr.y - tl.y) / model.data->size.width, toLevel);
    if (source == nullptr) {
        return false;
    }
    // Only the page's bounding box is drawn and compared; flow compares brightness, so the copy
    // is brought to the frame's light.
    box = Box(frame.size());
    const cv::Size ref = model.data->size;
    outline_ = {cv::Point2f(tl), cv::Point2f(tr),
                cv::Point2f(Project(h, {float(ref.width), float(ref.height)})),
                cv::Point2f(Project(h, {0, float(ref.height)}))};
    const cv::Matx33d shift(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
    cv::warpPerspective(*source, lit_, cv::Mat(shift * h * toLevel), box.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    lit_.convertTo(drawn_, CV_8U, std::max(0.05f, gain), offset);
    return true;
}

bool ReferenceAlign::Fit(cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
                         std::vector<cv::Point2f>& framePoints) {
    const size_t n = reference_.size();
    // NOTE: points on a streaked picture measure less sharply along the streak.
    const double threshold = std::max(1.5, StreakTolerance * streak_.length);
    cv::Mat aligned =
        cv::findHomography(reference_, measured_, cv::RANSAC, threshold, mask_, 500, 0.995);
    const int inliers = aligned.empty() ? 0 : cv::countNonZero(mask_);
    if (inliers < static_cast<int>(MinPoints) || inliers * 10 < static_cast<int>(n) * 3) {
        return false;
    }
    h = cv::Matx33d(aligned);
    referencePoints.clear();
    framePoints.clear();
    for (size_t i = 0; i < n; ++i) {
        if (mask_[i]) {
            referencePoints.push_back(reference_[i]);
            framePoints.push_back(measured_[i]);
        }
    }
    return true;
}

bool ReferenceAlign::Align(const TargetModel& model, const cv::Mat& frame, float gain, float offset,
                           int reach, cv::Matx33d& h, std::vector<cv::Point2f>& referencePoints,
                           std::vector<cv::Point2f>& framePoints, float minDetail) {
    return Measure(model, frame, gain, offset, reach, h, referencePoints, framePoints, minDetail,
                   false);
}

bool ReferenceAlign::AlignStreaked(const TargetModel& model, const cv::Mat& frame, float gain,
                                   float offset, int reach, cv::Matx33d& h,
                                   std::vector<cv::Point2f>& referencePoints,
                                   std::vector<cv::Point2f>& framePoints) {
    return Measure(model, frame, gain, offset, reach, h, referencePoints, framePoints, 0, true);
}

bool ReferenceAlign::Measure(const TargetModel& model, const cv::Mat& frame, float gain,
                             float offset, int reach, cv::Matx33d& h,
                             std::vector<cv::Point2f>& referencePoints,
                             std::vector<cv::Point2f>& framePoints, float minDetail, bool streak) {
    detail_ = 1;
    streak_ = {};
    cv::Rect box;
    if (!Draw(model, frame, gain, offset, h, box)) {
        return false;
    }
    if (streak) {
        StreakCopy(frame, box);
    }
    return Track(frame, box, reach, minDetail) && Fit(h, referencePoints, framePoints);
}

void ReferenceAlign::StreakCopy(const cv::Mat& frame, const cv::Rect& box) {
    // NOTE: a streak blurs the picture along its direction only, so the direction is where the
    // frame has lost most of the copy's gradient; its length is the one whose streaked copy
    // looks most like the frame, tried at half resolution. Both are measured well inside the
    // page, away from its edges (the copy is dark around the page, the paper is not).
    cv::pyrDown(drawn_, halfCopy_);
    cv::pyrDown(frame(box), halfFrame_);
    inside_.create(halfCopy_.size(), CV_8U);
    inside_.setTo(cv::Scalar(0));
    cv::Point quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] =
            cv::Point(cvRound((outline_[i].x - box.x) / 2), cvRound((outline_[i].y - box.y) / 2));
    }
    cv::fillConvexPoly(inside_, quad, 4, cv::Scalar(255));
    const int edge = static_cast<int>(MaxStreak / 4) + 3;
    cv::erode(inside_, inside_,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * edge + 1, 2 * edge + 1)));
    if (cv::countNonZero(inside_) < 400) {
        return;
    }
    auto tensor = [this](const cv::Mat& grey) {
        cv::Sobel(grey, gradX_, CV_32F, 1, 0);
        cv::Sobel(grey, gradY_, CV_32F, 0, 1);
        gradX_.setTo(cv::Scalar(0), ~inside_);
        gradY_.setTo(cv::Scalar(0), ~inside_);
        return cv::Vec3d(gradX_.dot(gradX_), gradX_.dot(gradY_), gradY_.dot(gradY_));
    };
    const cv::Vec3d tc = tensor(halfCopy_), tf = tensor(halfFrame_);
    double best = std::numeric_limits<double>::max(), angle = 0;
    for (int deg = 0; deg < 180; ++deg) {
        const double a = deg * CV_PI / 180, c = std::cos(a), s = std::sin(a);
        const double copy = c * c * tc[0] + 2 * c * s * tc[1] + s * s * tc[2];
        const double seen = c * c * tf[0] + 2 * c * s * tf[1] + s * s * tf[2];
        if (copy > 0 && seen / copy < best) {
            best = seen / copy;
            angle = a;
        }
    }
    const cv::Point2d dir(std::cos(angle), std::sin(angle));
    cv::Scalar frameMean, frameDev;
    cv::meanStdDev(halfFrame_, frameMean, frameDev, inside_);
    halfFrame_.convertTo(frameFloat_, CV_32F, 1.0, -frameMean[0]);
    frameFloat_.setTo(cv::Scalar(0), ~inside_);
    float bestLength = 0;
    double bestScore = -2;
    for (float length = 0; length <= MaxStreak; length += StreakStep) {
        StreakKernel(length / 2, dir);
        cv::filter2D(halfCopy_, streaked_, CV_32F, kernel_);
        cv::Scalar m, d;
        cv::meanStdDev(streaked_, m, d, inside_);
        if (d[0] <= 0 || frameDev[0] <= 0) {
            continue;
        }
        // frameFloat_ is zero outside, so the copy's mean is taken off only where it counts.
        const double score =
            (frameFloat_.dot(streaked_) - m[0] * cv::sum(frameFloat_)[0]) / (d[0] * frameDev[0]);
        if (score > bestScore) {
            bestScore = score;
            bestLength = length;
        }
    }
    streak_ = {bestLength, static_cast<float>(angle * 180 / CV_PI)};
    if (bestLength > 0) {
        StreakKernel(bestLength, dir);
        cv::filter2D(drawn_, drawn_, -1, kernel_);
    }
}

void ReferenceAlign::StreakKernel(float length, cv::Point2d dir) {
    const int n = static_cast<int>(std::ceil(length)) | 1;
    kernel_.create(n + 2, n + 2, CV_32F);
    kernel_.setTo(cv::Scalar(0));
    if (length < 1) {
        kernel_.at<float>(kernel_.rows / 2, kernel_.cols / 2) = 1;
        return;
    }
    // Samples along the streak, each spread over its four nearest pixels.
    const int samples = static_cast<int>(std::ceil(length * 4));
    const cv::Point2d mid((n + 1) / 2.0, (n + 1) / 2.0);
    for (int i = 0; i < samples; ++i) {
        const double t = (i + 0.5) / samples - 0.5;
        const cv::Point2d p = mid + dir * (t * length);
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        const float fx = static_cast<float>(p.x - x), fy = static_cast<float>(p.y - y);
        kernel_.at<float>(y, x) += (1 - fx) * (1 - fy);
        kernel_.at<float>(y, x + 1) += fx * (1 - fy);
        kernel_.at<float>(y + 1, x) += (1 - fx) * fy;
        kernel_.at<float>(y + 1, x + 1) += fx * fy;
    }
    kernel_ /= cv::sum(kernel_)[0];
}

bool ReferenceAlign::MeasureSurface(const TargetModel& model, const cv::Mat& frame, float gain,
                                    float offset, int reach, const PageView& view,
                                    const PageBend& bend) {
    detail_ = 1;
    // NOTE: where the paper turns almost edge-on its picture is squeezed to a few pixels, and
    // flow there measures poorly; such points are left out.
    const cv::Point2f step = view.Project({1, 0}, {}) - view.Project({0, 0}, {});
    const float flatStep = std::hypot(step.x, step.y);
    Pick(
        model, frame.size(),
        [&](cv::Point2f r) {
            const cv::Point2f p = view.Project(r, bend);
            const cv::Point2f d = view.Project(r + cv::Point2f(1, 0), bend) - p;
            return std::hypot(d.x, d.y) < MinSqueeze * flatStep ? cv::Point2f(-1e6f, -1e6f) : p;
        },
        SurfacePoints);
    if (reference_.size() < MinPoints) {
        return false;
    }
    const cv::Size ref = model.data->size;
    const cv::Point2f tl = view.Project({0, 0}, {}), tr = view.Project({float(ref.width), 0}, {});
    cv::Matx33d toLevel;
    const cv::Mat* source = Source(model, cv::norm(tr - tl) / ref.width, toLevel);
    if (source == nullptr) {
        return false;
    }
    const cv::Rect box = Box(frame.size());
    lit_.create(box.size(), CV_8U);
    lit_.setTo(cv::Scalar(0));
    // NOTE: the flat part is one plane, drawn in one piece; each strip across the bend is drawn
    // flat, from the columns of the level it covers. A strip's box takes in more than the strip
    // when the page is turned, so the fewer the cheaper.
    const double texel = 1.0 / toLevel(0, 0), half = toLevel(0, 2); // reference -> level
    const float top = static_cast<float>(-half * texel);
    const float bottom = static_cast<float>((ref.height - half) * texel);
    const float width = float(ref.width);
    const float from = bend.Flat() ? width : std::clamp(bend.from, 0.0f, width);
    const float bentWidth = bend.side < 0 ? from : width - from;
    const int bentStrips =
        bentWidth <= 0
            ? 0
            : std::max(1, static_cast<int>(std::ceil(SurfaceStrips * bentWidth / width)));
    for (int i = 0; i <= bentStrips; ++i) {
        // Piece 0 is the flat part; the strips follow it toward the bent edge.
        float u0, u1;
        if (bend.side < 0) {
            u0 = i == 0 ? from : from * (bentStrips - i) / bentStrips;
            u1 = i == 0 ? width : from * (bentStrips - i + 1) / bentStrips;
        } else {
            u0 = i == 0 ? 0.0f : from + bentWidth * (i - 1) / bentStrips;
            u1 = i == 0 ? from : from + bentWidth * i / bentStrips;
        }
        if (u1 <= u0) {
            continue;
        }
        const double l0 = (u0 - half) * texel, l1 = (u1 - half) * texel; // level columns
        const cv::Point2f quad[4] = {
            view.Project({u0, 0}, bend) - cv::Point2f(box.tl()),
            view.Project({u1, 0}, bend) - cv::Point2f(box.tl()),
            view.Project({u1, float(ref.height)}, bend) - cv::Point2f(box.tl()),
            view.Project({u0, float(ref.height)}, bend) - cv::Point2f(box.tl())};
        const int c0 = std::max(0, static_cast<int>(std::floor(l0)) - 1);
        const int c1 = std::min(source->cols, static_cast<int>(std::ceil(l1)) + 1);
        const cv::Point2f strip[4] = {{float(l0 - c0), top},
                                      {float(l1 - c0), top},
                                      {float(l1 - c0), bottom},
                                      {float(l0 - c0), bottom}};
        float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
        for (const cv::Point2f& q : quad) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        const cv::Rect region =
            cv::Rect(cv::Point(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0))),
                     cv::Point(static_cast<int>(std::floor(x1)) + 1,
                               static_cast<int>(std::floor(y1)) + 1)) &
            cv::Rect(0, 0, box.width, box.height);
        if (region.empty() || c1 <= c0) {
            continue;
        }
        const cv::Point2f at(float(region.x), float(region.y));
        const cv::Point2f local[4] = {quad[0] - at, quad[1] - at, quad[2] - at, quad[3] - at};
        cv::Mat into = lit_(region);
        cv::warpPerspective(source->colRange(c0, c1), into,
                            cv::getPerspectiveTransform(strip, local), region.size(),
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    lit_.convertTo(drawn_, CV_8U, std::max(0.05f, gain), offset);
    return Track(frame, box, reach, 0);
}

bool ReferenceAlign::AlignAt(const TargetModel& model, const std::vector<cv::Mat>& pyramid,
                             int level, float gain, float offset, int reach, cv::Matx33d& h,
                             std::vector<cv::Point2f>& referencePoints,
                             std::vector<cv::Point2f>& framePoints, float minDetail) {
    level = std::clamp(level, 0, static_cast<int>(pyramid.size()) - 1);
    if (level == 0) {
        return Align(model, pyramid[0], gain, offset, reach, h, referencePoints, framePoints,
                     minDetail);
    }
    // Frame pixels to the level's, pixel centres kept.
    const double s = 1.0 / (1 << level), t = 0.5 * s - 0.5;
    const cv::Matx33d down(s, 0, t, 0, s, t, 0, 0, 1);
    cv::Matx33d atLevel = down * h;
    if (!Align(model, pyramid[level], gain, offset, reach, atLevel, referencePoints, framePoints,
               minDetail)) {
        return false;
    }
    h = down.inv() * atLevel;
    for (cv::Point2f& p : framePoints) {
        p = cv::Point2f(static_cast<float>((p.x - t) / s), static_cast<float>((p.y - t) / s));
    }
    return true;
}

} // namespace device
