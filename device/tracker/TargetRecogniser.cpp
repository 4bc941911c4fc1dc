#include "device/tracker/TargetRecogniser.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace device {

namespace {

constexpr int GridCell = 16;
constexpr float RefineRadius = 5.0f;
constexpr int RefineDistance = 64;
constexpr size_t PolishPoints = 56;
const cv::Size PolishWindow(11, 11);

int Hamming(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    for (int i = 0; i < 32; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        d += std::popcount(x ^ y);
    }
    return d;
}

cv::Point2d Project(const cv::Matx33d& h, cv::Point2f r) {
    const double w = h(2, 0) * r.x + h(2, 1) * r.y + h(2, 2);
    return {(h(0, 0) * r.x + h(0, 1) * r.y + h(0, 2)) / w,
            (h(1, 0) * r.x + h(1, 1) * r.y + h(1, 2)) / w};
}

} // namespace

void TargetRecogniser::SetModels(const std::vector<const TargetModel*>& models) {
    models_ = models;
    std::vector<FeatureIndex::Source> sources;
    sources.reserve(models.size());
    for (const TargetModel* m : models) {
        sources.push_back(
            {&m->data->descriptors, &m->data->keypoints, m->data->RecognitionCount()});
    }
    index_.Build(sources);
    votes_.assign(models.size(), 0);
}

void TargetRecogniser::FindCandidates(const FeatureSet& frame, const std::vector<uint8_t>& skip) {
    candidates_.clear();
    matches_.clear();
    if (models_.empty() || frame.descriptors.rows == 0) {
        return;
    }
    index_.Query(frame.descriptors, settings.maxDistance, settings.ratio, matches_);
    std::fill(votes_.begin(), votes_.end(), 0);
    for (const FeatureIndex::Match& m : matches_) {
        ++votes_[m.target];
    }
    for (int i = 0; i < static_cast<int>(votes_.size()); ++i) {
        if (votes_[i] >= settings.minVotes && !(i < static_cast<int>(skip.size()) && skip[i])) {
            candidates_.push_back(i);
        }
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [&](int a, int b) { return votes_[a] > votes_[b]; });
    if (static_cast<int>(candidates_.size()) > settings.candidates) {
        candidates_.resize(settings.candidates);
    }
    // NOTE: next to a page with many votes, one with a small fraction of them is the noise
    // every frame gives; a second page in view draws votes of its own.
    if (!candidates_.empty()) {
        const int floor = votes_[candidates_[0]] / 5;
        std::erase_if(candidates_, [&](int c) { return votes_[c] < floor; });
    }
}

bool TargetRecogniser::Verify(int model, const FeatureSet& frame, cv::Size frameSize,
                              const std::vector<cv::Mat>& pyramid, Detection& out) {
    const TargetData& data = *models_[model]->data;
    src_.clear();
    dst_.clear();
    for (const FeatureIndex::Match& m : matches_) {
        if (m.target == model) {
            src_.push_back(data.keypoints[m.feature].pt);
            dst_.push_back(frame.keypoints[m.query].pt);
        }
    }
    if (static_cast<int>(src_.size()) < settings.minInliers) {
        return false;
    }
    cv::Mat h = cv::findHomography(src_, dst_, cv::RANSAC, 4.0, mask_, 400, 0.995);
    if (h.empty()) {
        return false;
    }
    int inliers = cv::countNonZero(mask_);
    if (inliers < settings.minInliers || inliers < settings.minInlierShare * src_.size()) {
        return false;
    }
    cv::Matx33d hm(h);
    if (!PageCheck::Plausible(hm, data.image.size(), frameSize)) {
        return false;
    }
    Refine(data, frame, frameSize, hm);
    if (!PageCheck::Plausible(hm, data.image.size(), frameSize)) {
        return false;
    }
    PageCheck::Correlation c = PageCheck::Correlate(*models_[model], hm, pyramid);
    if (c.coverage < settings.minCoverage || c.score < settings.minCorrelation) {
        return false;
    }
    out.model = model;
    out.homography = hm;
    out.inliers = std::max(inliers, cv::countNonZero(mask_));
    out.correlation = c.score;
    out.gain = c.gain;
    out.offset = c.offset;
    for (size_t i = 0; i < src_.size(); ++i) {
        if (mask_[i]) {
            out.referencePoints.push_back(src_[i]);
            out.framePoints.push_back(dst_[i]);
        }
    }
    return true;
}

void TargetRecogniser::BuildGrid(const FeatureSet& frame, cv::Size frameSize) {
    gridCols_ = frameSize.width / GridCell + 1;
    gridRows_ = frameSize.height / GridCell + 1;
    gridStart_.assign(size_t(gridCols_) * gridRows_ + 1, 0);
    auto cellOf = [&](cv::Point2f p) {
        int cx = std::clamp(static_cast<int>(p.x) / GridCell, 0, gridCols_ - 1);
        int cy = std::clamp(static_cast<int>(p.y) / GridCell, 0, gridRows_ - 1);
        return cy * gridCols_ + cx;
    };
    for (const cv::KeyPoint& k : frame.keypoints) {
        ++gridStart_[cellOf(k.pt) + 1];
    }
    for (size_t i = 1; i < gridStart_.size(); ++i) {
        gridStart_[i] += gridStart_[i - 1];
    }
    gridItems_.resize(frame.keypoints.size());
    std::vector<int> fill(gridStart_.begin(), gridStart_.end() - 1);
    for (int i = 0; i < static_cast<int>(frame.keypoints.size()); ++i) {
        gridItems_[fill[cellOf(frame.keypoints[i].pt)]++] = i;
    }
    gridBuilt_ = true;
}

void TargetRecogniser::Refine(const TargetData& data, const FeatureSet& frame, cv::Size frameSize,
                              cv::Matx33d& h) {
    if (!gridBuilt_) {
        BuildGrid(frame, frameSize);
    }
    refSrc_.clear();
    refDst_.clear();
    for (int i = 0; i < static_cast<int>(data.keypoints.size()); ++i) {
        if ((data.views[i] & ~TargetData::LayoutFlag) != 0) {
            continue;
        }
        const cv::Point2f r = data.keypoints[i].pt;
        const double w = h(2, 0) * r.x + h(2, 1) * r.y + h(2, 2);
        const float px = static_cast<float>((h(0, 0) * r.x + h(0, 1) * r.y + h(0, 2)) / w);
        const float py = static_cast<float>((h(1, 0) * r.x + h(1, 1) * r.y + h(1, 2)) / w);
        if (px < 0 || py < 0 || px >= frameSize.width || py >= frameSize.height) {
            continue;
        }
        const int cx = static_cast<int>(px) / GridCell, cy = static_cast<int>(py) / GridCell;
        int best = RefineDistance + 1, bestIndex = -1;
        for (int y = std::max(0, cy - 1); y <= std::min(gridRows_ - 1, cy + 1); ++y) {
            for (int x = std::max(0, cx - 1); x <= std::min(gridCols_ - 1, cx + 1); ++x) {
                const int cell = y * gridCols_ + x;
                for (int s = gridStart_[cell]; s < gridStart_[cell + 1]; ++s) {
                    const int f = gridItems_[s];
                    const cv::Point2f d = frame.keypoints[f].pt - cv::Point2f(px, py);
                    if (d.x * d.x + d.y * d.y > RefineRadius * RefineRadius) {
                        continue;
                    }
                    const int dist = Hamming(data.descriptors.ptr<uint8_t>(i),
                                             frame.descriptors.ptr<uint8_t>(f));
                    if (dist < best) {
                        best = dist;
                        bestIndex = f;
                    }
                }
            }
        }
        if (bestIndex >= 0) {
            refSrc_.push_back(r);
            refDst_.push_back(frame.keypoints[bestIndex].pt);
        }
    }
    if (refSrc_.size() < static_cast<size_t>(settings.minInliers)) {
        return;
    }
    cv::Mat refined = cv::findHomography(refSrc_, refDst_, cv::RANSAC, 2.5, refMask_, 500, 0.995);
    if (!refined.empty() && cv::countNonZero(refMask_) >= settings.minInliers) {
        h = cv::Matx33d(refined);
        std::swap(src_, refSrc_);
        std::swap(dst_, refDst_);
        std::swap(mask_, refMask_);
    }
}

} // namespace device

namespace device {

void TargetRecogniser::Polish(const TargetModel& model, const std::vector<cv::Mat>& pyramid,
                              Detection& d) {
    PolishOnce(model, pyramid, d);
}

bool TargetRecogniser::PolishOnce(const TargetModel& model, const std::vector<cv::Mat>& pyramid,
                                  Detection& d) {
    const cv::Mat& frame = pyramid[0];
    const cv::Matx33d h = d.homography;
    refSrc_.clear();
    refDst_.clear();
    for (cv::Point2f r : model.trackPoints) {
        const cv::Point2d p = Project(h, r);
        if (p.x >= 8 && p.y >= 8 && p.x < frame.cols - 8 && p.y < frame.rows - 8) {
            refSrc_.push_back(r);
            refDst_.push_back(cv::Point2f(p));
        }
    }
    // An even pick of at most PolishPoints keeps the cost flat for large pages.
    if (refSrc_.size() > PolishPoints) {
        const double step = double(refSrc_.size()) / PolishPoints;
        for (size_t i = 0; i < PolishPoints; ++i) {
            refSrc_[i] = refSrc_[static_cast<size_t>(i * step)];
            refDst_[i] = refDst_[static_cast<size_t>(i * step)];
        }
        refSrc_.resize(PolishPoints);
        refDst_.resize(PolishPoints);
    }
    if (refSrc_.size() < 20) {
        return false;
    }
    // NOTE: the reference is taken from the level of its pyramid that is not much finer than
    // the page in the frame, so the drawn copy is not aliased where the camera's picture is
    // smooth; flow compares brightness, so the copy is brought to the frame's light.
    const cv::Point2d tl = Project(h, {0, 0});
    const cv::Point2d tr = Project(h, {float(model.data->image.cols), 0});
    double scale = std::hypot(tr.x - tl.x, tr.y - tl.y) / model.data->image.cols;
    size_t level = 0;
    cv::Matx33d toFrame = h;
    while (scale < 0.6 && level + 1 < model.levels.size()) {
        ++level;
        toFrame = toFrame * cv::Matx33d(2, 0, 0.5, 0, 2, 0.5, 0, 0, 1);
        scale *= 2;
    }
    const cv::Mat& source = level == 0 ? model.data->image : model.levels[level];
    // Only the page's bounding box is drawn; the rest of the frame stays black.
    cv::Rect box = cv::boundingRect(refDst_);
    box.x -= 24;
    box.y -= 24;
    box.width += 48;
    box.height += 48;
    box &= cv::Rect(0, 0, frame.cols, frame.rows);
    warped_.create(frame.size(), CV_8U);
    warped_.setTo(cv::Scalar(0));
    cv::Mat roi = warped_(box);
    const cv::Matx33d shift(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
    cv::warpPerspective(source, lit_, cv::Mat(shift * toFrame), box.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    lit_.convertTo(roi, CV_8U, std::max(0.05f, d.gain), d.offset);
    cv::buildOpticalFlowPyramid(warped_, warpedPyramid_, PolishWindow, 1, false);
    std::vector<cv::Point2f>& measured = src_;
    measured = refDst_;
    cv::calcOpticalFlowPyrLK(
        warpedPyramid_, pyramid, refDst_, measured, mask_, flowError_, PolishWindow, 1,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 12, 0.02),
        cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f>& reference = refDst_;
    size_t n = 0;
    for (size_t i = 0; i < measured.size(); ++i) {
        if (mask_[i]) {
            reference[n] = refSrc_[i];
            measured[n] = measured[i];
            ++n;
        }
    }
    reference.resize(n);
    measured.resize(n);
    if (n < 20) {
        return false;
    }
    cv::Mat polished =
        cv::findHomography(reference, measured, cv::RANSAC, 1.5, refMask_, 500, 0.995);
    const int inliers = polished.empty() ? 0 : cv::countNonZero(refMask_);
    if (inliers < 20 || inliers * 10 < static_cast<int>(n) * 3) {
        return false;
    }
    d.homography = cv::Matx33d(polished);
    d.referencePoints.clear();
    d.framePoints.clear();
    for (size_t i = 0; i < n; ++i) {
        if (refMask_[i]) {
            d.referencePoints.push_back(reference[i]);
            d.framePoints.push_back(measured[i]);
        }
    }
    return true;
}

} // namespace device
