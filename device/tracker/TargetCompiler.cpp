/*
 * Turns a picture into target data at the reference width, marks or drops features that look alike
 * on other pages of a set, and scores a page against the rest. Stripping and scoring share one
 * face-on matching step: ratio-tested Hamming matches go to a RANSAC homography, whose inliers
 * show how much of one page reappears on another. Stripping marks features on all pages before it
 * rewrites any, because the lookup grids refer to the targets' own arrays. The rewrite moves
 * shared features to the end, where the leading-run counts used by scoring leave them out, so
 * scoring after it judges distinctive features only.
 */
#include "device/tracker/TargetCompiler.hpp"

#include "device/tracker/Features.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

constexpr int SpreadGrid = 6;
// A cell counts as covered from this many features on; two lone points in one of the 36 cells add
// nothing to the spread.
constexpr int SpreadMinimum = 3;
constexpr int FeatureGoal = 500; // distinctive face-on features
// Matches a robust homography finds between unrelated pages by chance, and the count at
// which two pages would be confused.
constexpr int ChanceInliers = 10;
constexpr int ConfusedInliers = 30;

// Face-on features of a with a clearly best like feature on b, one to one.
// NOTE: a plain blob on b can be the best match of many features of a; a robust fit takes such
// a crowd for a (degenerate) homography, so each feature of b keeps only its closest match.
void FaceOnMatches(const TargetData& a, const TargetData& b, std::vector<cv::Point2f>& src,
                   std::vector<cv::Point2f>& dst) {
    src.clear();
    dst.clear();
    // The count is the length of the leading face-on run, so descriptor rows 0 to fa - 1 belong to
    // the keypoints of the same index. A homography takes at least four pairs, and the ratio test
    // needs two candidates on b.
    const int fa = a.FrontalCount(), fb = b.FrontalCount();
    if (fa < 4 || fb < 2) {
        return;
    }
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> knn;
    matcher.knnMatch(a.descriptors.rowRange(0, fa), b.descriptors.rowRange(0, fb), knn, 2);
    std::vector<const cv::DMatch*> best(static_cast<size_t>(fb), nullptr);
    for (const auto& m : knn) {
        // Ambiguous features are left out: with the best match at distance 40, a runner-up at 52
        // passes (40 < 41.6) but one at 48 does not (limit 38.4).
        if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance && m[0].distance <= 64) {
            const cv::DMatch*& kept = best[static_cast<size_t>(m[0].trainIdx)];
            // The kept pointers lead into knn, which must stay unchanged until the pairs are read
            // out below. On equal distance the earlier feature of a stays.
            if (kept == nullptr || m[0].distance < kept->distance) {
                kept = &m[0];
            }
        }
    }
    for (const cv::DMatch* m : best) {
        if (m != nullptr) {
            src.push_back(a.keypoints[m->queryIdx].pt);
            dst.push_back(b.keypoints[m->trainIdx].pt);
        }
    }
}

int InliersBetween(const TargetData& a, const TargetData& b) {
    std::vector<cv::Point2f> src, dst;
    FaceOnMatches(a, b, src, dst);
    // Too few pairs for a homography: the pair count itself, 0 to 3, is returned and stays well
    // under ChanceInliers.
    if (src.size() < 4) {
        return static_cast<int>(src.size());
    }
    std::vector<uint8_t> mask;
    cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, 4.0, mask, 1000, 0.995);
    return h.empty() ? 0 : cv::countNonZero(mask);
}

constexpr float SharedRadius = 6.0f;
constexpr int SharedDistance = 60;
// Wider than SharedRadius, so a feature within the radius is at most one cell away: x = 15 lies in
// cell 1 and the farthest match to its right, x = 21, in cell 2.
constexpr int GridCell = 8;

// Features of one target bucketed by reference position and view, for neighbour lookups.
struct PlaceGrid {
    // Holds a reference to the target and indices into its keypoints, so the grid is valid only
    // while the target lives and its arrays keep their order.
    explicit PlaceGrid(const TargetData& t) : target(t) {
        // The extra column takes the strip left over by the division: a width of 100 gives 13
        // columns, the last for x from 96 to 99.
        cols = t.size.width / GridCell + 1;
        rows = t.size.height / GridCell + 1;
        cells.resize(size_t(cols) * rows * 8);
        for (int i = 0; i < static_cast<int>(t.keypoints.size()); ++i) {
            cells[Cell(t.keypoints[i].pt, t.views[i])].push_back(i);
        }
    }
    // The index runs by view, then row, then column. With 13 columns and 20 rows, point (17, 9) in
    // view 2 goes to (2 * 20 + 1) * 13 + 2 = 535.
    size_t Cell(cv::Point2f p, int view) const {
        int cx = std::clamp(static_cast<int>(p.x) / GridCell, 0, cols - 1);
        int cy = std::clamp(static_cast<int>(p.y) / GridCell, 0, rows - 1);
        return (size_t(view % 8) * rows + cy) * cols + cx;
    }
    // p is in this target's reference pixels and may have been carried there by a homography, so a
    // point off the page is normal and gives false. Position is tested before the descriptor,
    // which spares the Hamming norm for features that are too far away.
    bool HasLookalike(cv::Point2f p, int view, const cv::Mat& descriptor) const {
        if (p.x < 0 || p.y < 0 || p.x >= target.size.width || p.y >= target.size.height) {
            return false;
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                cv::Point2f q(p.x + dx * GridCell, p.y + dy * GridCell);
                if (q.x < 0 || q.y < 0 || q.x >= target.size.width || q.y >= target.size.height) {
                    continue;
                }
                for (int i : cells[Cell(q, view)]) {
                    cv::Point2f d = target.keypoints[i].pt - p;
                    if (d.x * d.x + d.y * d.y <= SharedRadius * SharedRadius &&
                        cv::norm(target.descriptors.row(i), descriptor, cv::NORM_HAMMING) <
                            SharedDistance) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    const TargetData& target;
    int cols = 0, rows = 0;
    std::vector<std::vector<int>> cells;
};

// Homographies that carry a part of page a onto a look-alike part of page b: the same place
// (shared layout) and whatever else a robust fit finds among the face-on matches (a badge or
// a border pattern drawn elsewhere, a figure used twice).
std::vector<cv::Matx33d> LookalikeMaps(const TargetData& a, const TargetData& b) {
    std::vector<cv::Matx33d> maps;
    if (a.size == b.size) {
        maps.push_back(cv::Matx33d::eye());
    }
    std::vector<cv::Point2f> src, dst;
    FaceOnMatches(a, b, src, dst);
    // Each round takes the strongest map and removes its inliers, so the next can find a weaker
    // one. From 40 matches with 22 inliers, 18 remain for a second fit; if that takes 11, the 7
    // left are under 12 and the search ends.
    for (int round = 0; round < 6 && src.size() >= 12; ++round) {
        std::vector<uint8_t> mask;
        cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, 4.0, mask, 1000, 0.995);
        if (h.empty() || cv::countNonZero(mask) < ChanceInliers) {
            break;
        }
        maps.emplace_back(h);
        size_t kept = 0;
        // Compacts the outliers in place; kept never passes i, so no unread pair is overwritten.
        for (size_t i = 0; i < src.size(); ++i) {
            if (!mask[i]) {
                src[kept] = src[i];
                dst[kept] = dst[i];
                ++kept;
            }
        }
        src.resize(kept);
        dst.resize(kept);
    }
    return maps;
}

} // namespace

int DropSharedFeatures(const std::vector<TargetData*>& targets) {
    // Built from the untouched targets and only read by the workers, so each page is compared with
    // the full feature sets of the others, whatever order the pages are handled in.
    std::vector<PlaceGrid> grids;
    grids.reserve(targets.size());
    for (const TargetData* t : targets) {
        grids.emplace_back(*t);
    }
    std::vector<std::vector<uint8_t>> shared(targets.size());
    cv::parallel_for_(cv::Range(0, static_cast<int>(targets.size())), [&](const cv::Range& range) {
        // Index a writes only to shared[a], so the ranges need no lock between them.
        for (int a = range.start; a < range.end; ++a) {
            const TargetData& t = *targets[a];
            shared[a].assign(t.keypoints.size(), 0);
            for (size_t b = 0; b < targets.size(); ++b) {
                if (static_cast<int>(b) == a) {
                    continue;
                }
                for (const cv::Matx33d& h : LookalikeMaps(t, *targets[b])) {
                    for (int i = 0; i < static_cast<int>(t.keypoints.size()); ++i) {
                        // A feature flagged by an earlier run needs no search: the rewrite below
                        // tests the flag itself and keeps it among the shared ones.
                        if (shared[a][i] || (t.views[i] & TargetData::LayoutFlag)) {
                            continue;
                        }
                        const cv::Point2f p = t.keypoints[i].pt;
                        cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
                        cv::Point2f mapped(float(q[0] / q[2]), float(q[1] / q[2]));
                        if (grids[b].HasLookalike(mapped, t.views[i], t.descriptors.row(i))) {
                            shared[a][i] = 1;
                        }
                    }
                }
            }
        }
    });
    int removed = 0;
    for (size_t a = 0; a < targets.size(); ++a) {
        TargetData& t = *targets[a];
        std::vector<cv::KeyPoint> keypoints;
        std::vector<uint8_t> views;
        cv::Mat descriptors;
        // Kept features first; shared face-on ones go last, marked, for pose refinement only.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < t.keypoints.size(); ++i) {
                const bool isShared = shared[a][i] || (t.views[i] & TargetData::LayoutFlag);
                // Pass 0 takes the distinctive features of every view, pass 1 the shared ones
                // whose low seven view bits are zero; other shared features match neither pass and
                // drop out. Input order holds within a pass, so face-on features that led before
                // still lead.
                if (isShared != (pass == 1) || (isShared && (t.views[i] & 0x7f) != 0)) {
                    continue;
                }
                keypoints.push_back(t.keypoints[i]);
                views.push_back(isShared ? uint8_t(t.views[i] | TargetData::LayoutFlag)
                                         : t.views[i]);
                // Copies the row into a new matrix, as t.descriptors may point into a file mapped
                // read-only.
                descriptors.push_back(t.descriptors.row(static_cast<int>(i)));
                removed += isShared && pass == 1 ? 1 : 0;
            }
        }
        // Keeps the 32-byte row width and type even when no feature is left.
        if (descriptors.empty()) {
            descriptors.create(0, 32, CV_8U);
        }
        t.keypoints = std::move(keypoints);
        t.views = std::move(views);
        t.descriptors = descriptors;
    }
    return removed;
}

TargetData CompileTarget(const cv::Mat& image, std::string name, float physicalWidth) {
    cv::Mat gray;
    if (image.channels() == 4) {
        cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
    } else if (image.channels() == 3) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }
    TargetData data;
    data.name = std::move(name);
    data.physicalWidth = physicalWidth;
    // Keeps the aspect ratio: a 1000 x 1500 picture becomes 1.5 times as high as ReferenceWidth. A
    // very wide one still gets one row. The picture must not be empty, since its width is the
    // divisor.
    const int height =
        std::max(1, static_cast<int>(std::lround(double(ReferenceWidth) * gray.rows / gray.cols)));
    cv::Mat reference;
    cv::resize(gray, reference, cv::Size(ReferenceWidth, height), 0, 0,
               gray.cols > ReferenceWidth ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Also sets data.size and the patch. The features are taken from the same resized picture, so
    // their positions are in the pixels data.size measures.
    data.SetImage(reference);
    FeatureSet features = ExtractReferenceFeatures(reference);
    data.keypoints = std::move(features.keypoints);
    data.descriptors = features.descriptors;
    data.views = std::move(features.views);
    return data;
}

QualityReport AssessQuality(const TargetData& target,
                            const std::vector<const TargetData*>& others) {
    QualityReport r;
    r.features = target.RecognitionCount();
    r.frontalFeatures = target.FrontalCount();
    int cells[SpreadGrid][SpreadGrid] = {};
    for (int i = 0; i < r.frontalFeatures; ++i) {
        const cv::Point2f p = target.keypoints[i].pt;
        // The limit keeps a point whose quotient comes out as 6 in the last cell instead of past
        // the array.
        int cx = std::min(SpreadGrid - 1, static_cast<int>(p.x * SpreadGrid / target.size.width));
        int cy = std::min(SpreadGrid - 1, static_cast<int>(p.y * SpreadGrid / target.size.height));
        ++cells[cy][cx];
    }
    int filled = 0;
    for (auto& row : cells) {
        for (int c : row) {
            filled += c >= SpreadMinimum ? 1 : 0;
        }
    }
    r.spread = float(filled) / (SpreadGrid * SpreadGrid);
    for (const TargetData* other : others) {
        // Compared by address, so the list may include the target itself, but a copy of it counts
        // as another page.
        if (other == &target) {
            continue;
        }
        int inliers = InliersBetween(target, *other);
        // The first other page is named even with no inliers; after that only a higher count
        // replaces it, so the earlier page wins a tie.
        if (inliers > r.closestInliers || r.closest.empty()) {
            r.closestInliers = std::max(r.closestInliers, inliers);
            r.closest = other->name;
        }
    }
    // Up to 10 inliers give 1, 20 give 0.5, and 30 or more give 0.
    r.distinctness = std::clamp(1.0f - float(r.closestInliers - ChanceInliers) /
                                           float(ConfusedInliers - ChanceInliers),
                                0.0f, 1.0f);
    const float count = std::min(1.0f, float(r.frontalFeatures) / FeatureGoal);
    // Example: 250 face-on features (0.5), 27 of 36 cells covered (0.75) and distinctness 0.5 give
    // 12.5 + 26.25 + 20 = 58.75, so 59.
    r.score = static_cast<int>(
        std::lround(100 * (0.25f * count + 0.35f * r.spread + 0.4f * r.distinctness)));
    return r;
}

} // namespace device
