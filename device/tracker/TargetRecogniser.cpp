#include "device/tracker/TargetRecogniser.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace device {

namespace {

constexpr int GridCell = 16;
// A frame with less than this share of the page copy's detail counts as blurred.
constexpr float MinDetail = 0.95f;
// How far (as a factor) a page feature's size as seen may lie outside the frame features' sizes.
constexpr double SizeSlack = 1.8;
// Pages narrower than this in the frame are too small to align at half resolution.
constexpr double MinHalvedPolishWidth = 160;
constexpr int TurnBins = 12;
constexpr float TurnBin = 360.0f / TurnBins;
// Matches further than this from their page's most common turn are left out of its fit (a
// steep tilt spreads the turns of one page's features).
constexpr float TurnTolerance = 60.0f;
constexpr float RefineRadius = 5.0f;
constexpr int RefineDistance = 64;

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

float TurnDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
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
    turn_.assign(models.size(), 0);
    turns_.assign(models.size() * TurnBins, 0);
}

void TargetRecogniser::FindCandidates(const FeatureSet& frame, const std::vector<uint8_t>& skip) {
    candidates_.clear();
    matches_.clear();
    if (models_.empty() || frame.descriptors.rows == 0) {
        return;
    }
    index_.Query(frame.descriptors, settings.maxDistance, settings.ratio, matches_);
    // NOTE: the features of a page seen turned by some angle all turned by about that angle;
    // chance matches turn every way. A page's votes are those of its most common turn (in bins
    // of 30 degrees, each match counting in its bin and the nearer neighbour).
    std::fill(turns_.begin(), turns_.end(), 0);
    for (const FeatureIndex::Match& m : matches_) {
        const float t = Turn(frame, m) / TurnBin;
        const int bin = static_cast<int>(t) % TurnBins;
        const int near = (t - std::floor(t) < 0.5f ? bin + TurnBins - 1 : bin + 1) % TurnBins;
        uint16_t* turns = &turns_[size_t(m.target) * TurnBins];
        ++turns[bin];
        ++turns[near];
    }
    for (size_t i = 0; i < votes_.size(); ++i) {
        const uint16_t* turns = &turns_[i * TurnBins];
        const uint16_t* best = std::max_element(turns, turns + TurnBins);
        votes_[i] = *best;
        turn_[i] = static_cast<float>(best - turns) * TurnBin + TurnBin / 2;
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
        if (m.target == model && TurnDistance(Turn(frame, m), turn_[model]) <= TurnTolerance) {
            src_.push_back(data.keypoints[m.feature].pt);
            dst_.push_back(frame.keypoints[m.query].pt);
        }
    }
    if (static_cast<int>(src_.size()) < settings.minWeakInliers) {
        return false;
    }
    cv::Mat h = cv::findHomography(src_, dst_, cv::RANSAC, 4.0, mask_, 400, 0.995);
    if (h.empty()) {
        return false;
    }
    int inliers = cv::countNonZero(mask_);
    if (inliers < settings.minWeakInliers || inliers < settings.minInlierShare * src_.size()) {
        return false;
    }
    cv::Matx33d hm(h);
    if (!PageCheck::Plausible(hm, data.size, frameSize)) {
        return false;
    }
    Refine(data, frame, frameSize, hm);
    if (!PageCheck::Plausible(hm, data.size, frameSize)) {
        return false;
    }
    // NOTE: a first fit of a few matches (a steep tilt leaves few) stands only if the page's
    // features where it puts them make a fit many times larger; by chance they do not.
    if (inliers < settings.minInliers && cv::countNonZero(mask_) < settings.minConfirmed) {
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
    smallest_ = std::numeric_limits<float>::max();
    largest_ = 0;
    for (const cv::KeyPoint& k : frame.keypoints) {
        ++gridStart_[cellOf(k.pt) + 1];
        smallest_ = std::min(smallest_, k.size);
        largest_ = std::max(largest_, k.size);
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

float TargetRecogniser::Turn(const FeatureSet& frame, const FeatureIndex::Match& m) const {
    const float t =
        frame.keypoints[m.query].angle - models_[m.target]->data->keypoints[m.feature].angle;
    return t < 0 ? t + 360.0f : (t >= 360.0f ? t - 360.0f : t);
}

int TargetRecogniser::NearestMatch(const uint8_t* descriptor, cv::Point2f p,
                                   const FeatureSet& frame) const {
    const int cx = static_cast<int>(p.x) / GridCell, cy = static_cast<int>(p.y) / GridCell;
    int best = RefineDistance + 1, bestIndex = -1;
    for (int y = std::max(0, cy - 1); y <= std::min(gridRows_ - 1, cy + 1); ++y) {
        for (int x = std::max(0, cx - 1); x <= std::min(gridCols_ - 1, cx + 1); ++x) {
            const int cell = y * gridCols_ + x;
            for (int s = gridStart_[cell]; s < gridStart_[cell + 1]; ++s) {
                const int f = gridItems_[s];
                const cv::Point2f d = frame.keypoints[f].pt - p;
                if (d.x * d.x + d.y * d.y > RefineRadius * RefineRadius) {
                    continue;
                }
                const int dist = Hamming(descriptor, frame.descriptors.ptr<uint8_t>(f));
                if (dist < best) {
                    best = dist;
                    bestIndex = f;
                }
            }
        }
    }
    return bestIndex;
}

PageSupport TargetRecogniser::Support(const TargetModel& model, const cv::Matx33d& h,
                                      const FeatureSet& frame, cv::Size frameSize) {
    if (!gridBuilt_) {
        BuildGrid(frame, frameSize);
    }
    const TargetData& data = *model.data;
    const cv::Size ref = data.size;
    cv::Point2f outline[4];
    int k = 0;
    for (cv::Point2f r :
         {cv::Point2f(0, 0), cv::Point2f(float(ref.width), 0),
          cv::Point2f(float(ref.width), float(ref.height)), cv::Point2f(0, float(ref.height))}) {
        outline[k++] = cv::Point2f(Project(h, r));
    }
    PageSupport support;
    for (const cv::KeyPoint& f : frame.keypoints) {
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i) {
            const cv::Point2f a = outline[i], b = outline[(i + 1) % 4];
            inside = (b.x - a.x) * (f.pt.y - a.y) - (b.y - a.y) * (f.pt.x - a.x) >= 0;
        }
        support.inside += inside ? 1 : 0;
    }
    used_.assign(frame.keypoints.size(), 0);
    const int frontal = data.FrontalCount();
    for (int i = 0; i < frontal; ++i) {
        const cv::Point2d p = Project(h, data.keypoints[i].pt);
        if (!(p.x >= 0 && p.y >= 0 && p.x < frameSize.width && p.y < frameSize.height)) {
            continue;
        }
        const int f = NearestMatch(data.descriptors.ptr<uint8_t>(i), cv::Point2f(p), frame);
        if (f >= 0 && !used_[f]) {
            used_[f] = 1;
            ++support.matched;
        }
    }
    return support;
}

void TargetRecogniser::Refine(const TargetData& data, const FeatureSet& frame, cv::Size frameSize,
                              cv::Matx33d& h) {
    if (!gridBuilt_) {
        BuildGrid(frame, frameSize);
    }
    refSrc_.clear();
    refDst_.clear();
    // NOTE: a page feature can only meet frame features of about its size as the page is seen;
    // those far outside the sizes the frame's features have are not looked up.
    const double scale =
        cv::norm(Project(h, {float(data.size.width), 0}) - Project(h, {0, 0})) / data.size.width;
    const double smallest = smallest_ / SizeSlack / scale, largest = largest_ * SizeSlack / scale;
    for (int i = 0; i < static_cast<int>(data.keypoints.size()); ++i) {
        if ((data.views[i] & ~TargetData::LayoutFlag) != 0 || data.keypoints[i].size < smallest ||
            data.keypoints[i].size > largest) {
            continue;
        }
        const cv::Point2f r = data.keypoints[i].pt;
        const double w = h(2, 0) * r.x + h(2, 1) * r.y + h(2, 2);
        const float px = static_cast<float>((h(0, 0) * r.x + h(0, 1) * r.y + h(0, 2)) / w);
        const float py = static_cast<float>((h(1, 0) * r.x + h(1, 1) * r.y + h(1, 2)) / w);
        if (px < 0 || py < 0 || px >= frameSize.width || py >= frameSize.height) {
            continue;
        }
        const int bestIndex =
            NearestMatch(data.descriptors.ptr<uint8_t>(i), cv::Point2f(px, py), frame);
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
                              int level, Detection& d) {
    // NOTE: on a frame much blurrer than the page (motion blur shifts the corners a fit of
    // features finds, and flow between a sharp copy and the frame drifts) the copy is streaked
    // like the frame; failing that, the page is aligned at half resolution, where the blur is
    // half as long; a page too small for that keeps what the features gave.
    cv::Matx33d h = d.homography;
    bool aligned =
        align_.AlignAt(model, pyramid, 0, d.gain, d.offset, 1, h, refSrc_, refDst_, MinDetail);
    const float detail = align_.Detail();
    if (!aligned && detail < MinDetail) {
        // The streak is measured again on the copy the first pass brought close.
        h = d.homography;
        aligned = align_.AlignStreaked(model, pyramid[0], d.gain, d.offset, 2, h, refSrc_, refDst_);
        cv::Matx33d again = h;
        if (aligned &&
            align_.AlignStreaked(model, pyramid[0], d.gain, d.offset, 1, again, refSrc_, refDst_)) {
            h = again;
        }
    }
    if (!aligned && detail < MinDetail && pyramid.size() > 1 &&
        cv::norm(Project(h, {float(model.data->size.width), 0}) - Project(h, {0, 0})) >=
            MinHalvedPolishWidth) {
        h = d.homography;
        aligned = align_.AlignAt(model, pyramid, std::max(1, level), d.gain, d.offset, 1, h,
                                 refSrc_, refDst_);
    }
    if (aligned) {
        d.homography = h;
        std::swap(d.referencePoints, refSrc_);
        std::swap(d.framePoints, refDst_);
    }
}

} // namespace device
