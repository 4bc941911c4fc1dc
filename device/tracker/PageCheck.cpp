/*
 * Prepares a target's reference picture for comparison and judges a homography that maps reference
 * pixels to frame pixels. Plausible looks only at the shape of the projected page, while Correlate
 * samples the frame under the page and measures how well it agrees with the stored patch, cell by
 * cell and as a whole. Prepare has to run before Levels or Correlate, which read through the data
 * pointer it stores, so the TargetData must outlive its use by the model.
 */
#include "device/tracker/PageCheck.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace device {

namespace {

constexpr int PatchWidth = TargetData::PatchWidth;
constexpr int CellColumns = 4;
constexpr int MaxCellRows = 8;
constexpr double CellTexture = 16; // reference variance below which a cell says nothing
constexpr double CellMatch = 0.5;  // correlation of a matching cell
constexpr int MinLightCells = 4;
constexpr int TrackGrid = 24; // reference pixels per cell when spreading track points
// NOTE: a page picture some 45 x 65 pixels; below that too few of its features can be told apart.
constexpr double MinPageArea = 3000;

cv::Point2d Apply(const cv::Matx33d& h, double x, double y) {
    double w = h(2, 0) * x + h(2, 1) * y + h(2, 2);
    return {(h(0, 0) * x + h(0, 1) * y + h(0, 2)) / w, (h(1, 0) * x + h(1, 1) * y + h(1, 2)) / w};
}

// Turn at b on the way from a to c: (0,0), (1,0), (1,1) gives 1, and the reverse order gives -1.
double Cross(cv::Point2d a, cv::Point2d b, cv::Point2d c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

} // namespace

void TargetModel::Prepare(const TargetData& source) {
    data = &source;
    levels_.clear();
    const cv::Size ref = source.size;
    source.patch.convertTo(patch, CV_32F);
    cv::GaussianBlur(patch, patch, cv::Size(3, 3), 0.6);
    patchStep = double(ref.width) / PatchWidth;

    // Strongest face-on corner of each grid cell, so tracked points cover the whole page.
    const int cols = (ref.width + TrackGrid - 1) / TrackGrid;
    const int rows = (ref.height + TrackGrid - 1) / TrackGrid;
    std::vector<int> best(size_t(cols) * rows, -1);
    for (int i = 0; i < static_cast<int>(source.keypoints.size()); ++i) {
        const cv::KeyPoint& k = source.keypoints[i];
        // Only keypoints of octave 0 or 1 whose view value has no bits beyond LayoutFlag are used.
        if ((source.views[i] & ~TargetData::LayoutFlag) != 0 || k.octave > 1) {
            continue;
        }
        int cell =
            static_cast<int>(k.pt.y) / TrackGrid * cols + static_cast<int>(k.pt.x) / TrackGrid;
        if (best[cell] < 0 || source.keypoints[best[cell]].response < k.response) {
            best[cell] = i;
        }
    }
    trackPoints.clear();
    for (int b : best) {
        if (b >= 0) {
            trackPoints.push_back(source.keypoints[b].pt);
        }
    }
}

// The first call fills levels_ with the picture and three successive halvings; an empty picture
// leaves the list empty.
const std::vector<cv::Mat>& TargetModel::Levels() const {
    if (levels_.empty() && !data->Image().empty()) {
        cv::buildPyramid(data->Image(), levels_, 3);
    }
    return levels_;
}

namespace PageCheck {

bool Plausible(const cv::Matx33d& h, cv::Size reference, cv::Size frame) {
    const double w = reference.width, hh = reference.height;
    cv::Point2d c[4] = {Apply(h, 0, 0), Apply(h, w, 0), Apply(h, w, hh), Apply(h, 0, hh)};
    // The page plane must be in front of the camera at every corner.
    for (cv::Point2d ref :
         {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, hh), cv::Point2d(0, hh)}) {
        // A corner behind the camera can still project to a finite point. The divisor is linear
        // across the page, so positive at the four corners means positive everywhere on it.
        if (h(2, 0) * ref.x + h(2, 1) * ref.y + h(2, 2) <= 0) {
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y)) {
            return false;
        }
        // Picture y points down, so a page that is not mirrored turns clockwise: positive.
        if (Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) <= 0) {
            return false;
        }
    }
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        area += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    }
    area = std::abs(area) / 2;
    const double frameArea = double(frame.width) * frame.height;
    if (area < MinPageArea || area > 25 * frameArea) {
        return false;
    }
    double side[4];
    for (int i = 0; i < 4; ++i) {
        side[i] = std::hypot(c[(i + 1) % 4].x - c[i].x, c[(i + 1) % 4].y - c[i].y);
    }
    // NOTE: a page tilted 60 degrees and seen in perspective keeps opposite edges within a
    // factor of about three; a far larger factor is a homography fitted to noise.
    for (int i = 0; i < 2; ++i) {
        double r = std::min(side[i], side[i + 2]) / std::max(side[i], side[i + 2]);
        if (r < 0.25) {
            return false;
        }
    }
    // Mean width over mean height; a 600 x 800 reference, 0.75, allows from 0.15 to 3.75, bounds
    // excluded.
    double aspect = ((side[0] + side[2]) / 2) / ((side[1] + side[3]) / 2);
    double refAspect = w / hh;
    return aspect > refAspect / 5 && aspect < refAspect * 5;
}

Correlation Correlate(const TargetModel& model, const cv::Matx33d& h,
                      const std::vector<cv::Mat>& pyramid) {
    Correlation result;
    const cv::Size ref = model.data->size;
    cv::Point2d tl = Apply(h, 0, 0), tr = Apply(h, ref.width, 0);
    cv::Point2d bl = Apply(h, 0, ref.height), br = Apply(h, ref.width, ref.height);
    double width =
        (std::hypot(tr.x - tl.x, tr.y - tl.y) + std::hypot(br.x - bl.x, br.y - bl.y)) / 2;
    int level = 0;
    // Takes the coarsest level on which the page is still at least PatchWidth wide, so the frame
    // is read at roughly the patch's own resolution. A page five times that width is 2.5 times at
    // level 1 and 1.25 times at level 2; level 3 would give 0.625, so level 2 is used.
    while (level + 1 < static_cast<int>(pyramid.size()) &&
           width / (1 << (level + 1)) >= PatchWidth) {
        ++level;
    }
    const cv::Mat& image = pyramid[level];
    const double inv = 1.0 / (1 << level);
    const double offset = 0.5 * inv - 0.5;
    const int rows = model.patch.rows, cols = model.patch.cols;
    // Keeps the cells about square: a patch 64 wide and 90 high gets (360 + 32) / 64 = 6 rows. The
    // upper clamp matches the size of the cells array.
    const int cellRows = std::clamp((rows * CellColumns + cols / 2) / cols, 1, MaxCellRows);
    struct Sums {
        double a = 0, b = 0, aa = 0, bb = 0, ab = 0;
        int n = 0;
    };
    std::array<Sums, CellColumns * MaxCellRows> cells{};
    std::array<uint8_t, PatchWidth> cellOfColumn{};
    for (int x = 0; x < cols && x < PatchWidth; ++x) {
        cellOfColumn[x] = static_cast<uint8_t>(x * CellColumns / cols);
    }
    for (int y = 0; y < rows; ++y) {
        const float* a = model.patch.ptr<float>(y);
        // Patch pixel centres map to reference positions: with a step of 4, patch row 0 falls at
        // 1.5, the middle of reference rows 0 to 3.
        double ry = (y + 0.5) * model.patchStep - 0.5;
        Sums* cellRow = &cells[size_t(y * cellRows / rows) * CellColumns];
        for (int x = 0; x < cols; ++x) {
            double rx = (x + 0.5) * model.patchStep - 0.5;
            double wz = inv / (h(2, 0) * rx + h(2, 1) * ry + h(2, 2));
            double fx = (h(0, 0) * rx + h(0, 1) * ry + h(0, 2)) * wz + offset;
            double fy = (h(1, 0) * rx + h(1, 1) * ry + h(1, 2)) * wz + offset;
            // Written as a negation so that NaN is skipped too; the upper bounds leave a neighbour
            // to the right and below for the bilinear read.
            if (!(fx >= 0 && fy >= 0 && fx < image.cols - 1 && fy < image.rows - 1)) {
                continue;
            }
            int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            double dx = fx - ix, dy = fy - iy;
            const uint8_t* p0 = image.ptr<uint8_t>(iy) + ix;
            const uint8_t* p1 = image.ptr<uint8_t>(iy + 1) + ix;
            double b =
                (p0[0] * (1 - dx) + p0[1] * dx) * (1 - dy) + (p1[0] * (1 - dx) + p1[1] * dx) * dy;
            Sums& c = cellRow[cellOfColumn[x]];
            c.a += a[x];
            c.b += b;
            c.aa += double(a[x]) * a[x];
            c.bb += b * b;
            c.ab += a[x] * b;
            ++c.n;
        }
    }
    auto add = [](Sums& to, const Sums& c) {
        to.a += c.a;
        to.b += c.b;
        to.aa += c.aa;
        to.bb += c.bb;
        to.ab += c.ab;
        to.n += c.n;
    };
    Sums all, matching;
    const int cellSamples = (rows / cellRows) * (cols / CellColumns);
    for (int i = 0; i < cellRows * CellColumns; ++i) {
        const Sums& c = cells[i];
        add(all, c);
        // A cell mostly outside the frame is not judged, though its samples still count in the
        // page-wide sums.
        if (c.n * 2 < cellSamples) {
            continue;
        }
        // These are variances times n, which is why the texture limit is multiplied by n as well.
        const double va = c.aa - c.a * c.a / c.n, vb = c.bb - c.b * c.b / c.n;
        if (va < CellTexture * c.n) {
            continue;
        }
        ++result.cells;
        // The cell is already counted, so one covered by something flat in the frame lowers the
        // matching share instead of dropping out.
        if (vb > 1e-6 && (c.ab - c.a * c.b / c.n) > CellMatch * std::sqrt(va * vb)) {
            ++result.matchingCells;
            add(matching, c);
        }
    }
    const double sa = all.a, sb = all.b, saa = all.aa, sbb = all.bb, sab = all.ab;
    const int valid = all.n;
    result.coverage = float(valid) / float(rows * cols);
    // Too few samples for a score; coverage and the cell counts are already set, and the rest
    // keeps its defaults.
    if (valid < 16) {
        return result;
    }
    double n = valid;
    double va = saa - sa * sa / n, vb = sbb - sb * sb / n, cov = sab - sa * sb / n;
    if (va <= 1e-6 || vb <= 1e-6) {
        result.score = 0;
        return result;
    }
    result.score = static_cast<float>(cov / std::sqrt(va * vb));
    // Least-squares fit of frame = gain * patch + offset: patch values 50 and 150 seen as 70 and
    // 120 give 0.5 and 45.
    result.gain = static_cast<float>(cov / va);
    result.offset = static_cast<float>((sb - result.gain * sa) / n);
    // NOTE: the light is measured where the page shows (its matching cells) when there are a
    // few: a hand or glare over part of it would otherwise skew the copy drawn for alignment.
    if (result.matchingCells >= MinLightCells && result.matchingCells < result.cells) {
        // Only gain and offset are replaced; the score still covers every sample inside the frame.
        const double m = matching.n;
        const double ma = matching.aa - matching.a * matching.a / m;
        if (ma > 1e-6) {
            result.gain = static_cast<float>((matching.ab - matching.a * matching.b / m) / ma);
            result.offset = static_cast<float>((matching.b - result.gain * matching.a) / m);
        }
    }
    return result;
}

} // namespace PageCheck

} // namespace device
