#pragma once
// Finds attached targets in a frame: frame features are looked up in the shared index, votes
// pick the few targets worth a closer look, and each of those must pass a robust homography,
// the outline check and the correlation check before it counts as seen.
#include "device/tracker/FeatureIndex.hpp"
#include "device/tracker/Features.hpp"
#include "device/tracker/PageCheck.hpp"
#include "device/tracker/ReferenceAlign.hpp"

#include <opencv2/core.hpp>

#include <vector>

namespace device {

struct Detection {
    int model = -1; // index into the models given to SetModels
    cv::Matx33d homography;
    int inliers = 0;
    float correlation = 0;
    float gain = 1, offset = 0;               // frame brightness against the reference's
    std::vector<cv::Point2f> framePoints;     // inlier positions in the frame
    std::vector<cv::Point2f> referencePoints; // the same points on the reference
};

// How the frame's features at a page's place speak for it: the frame features inside its outline,
// and the page's own features (face-on, not shared with other pages) that meet a like frame
// feature where the homography puts them.
struct PageSupport {
    int inside = 0;
    int matched = 0;
};

struct RecogniserSettings {
    int maxDistance = 64;
    float ratio = 0.85f;
    int minVotes = 6;
    int candidates = 3;
    int minInliers = 8;
    // Fewer inliers than minInliers (not fewer than minWeakInliers) need minConfirmed after
    // refinement.
    int minWeakInliers = 6;
    int minConfirmed = 18;
    float minInlierShare = 0.2f;
    float minCorrelation = 0.45f;
    float minCoverage = 0.3f;
};

class TargetRecogniser {
  public:
    // The models must stay where they are until the next call.
    void SetModels(const std::vector<const TargetModel*>& models);
    int ModelCount() const { return static_cast<int>(models_.size()); }

    // skip[i] true: model i is not looked for (already followed). The pyramid is built through
    // the callback only when some candidate needs it. polishLevel: the pyramid level the
    // finish is measured on (1 when the features came from the frame halved).
    template <typename PyramidFn>
    void Detect(const FeatureSet& frame, cv::Size frameSize, const std::vector<uint8_t>& skip,
                PyramidFn&& pyramid, int polishLevel, std::vector<Detection>& out) {
        FindCandidates(frame, skip);
        gridBuilt_ = false;
        for (int c : candidates_) {
            Detection d;
            if (Verify(c, frame, frameSize, pyramid(), d)) {
                Polish(*models_[c], pyramid(), polishLevel, d);
                out.push_back(std::move(d));
            }
        }
    }

    // After Detect, on the features of the same frame.
    PageSupport Support(const TargetModel& model, const cv::Matx33d& h, const FeatureSet& frame,
                        cv::Size frameSize);

    RecogniserSettings settings;

  private:
    void FindCandidates(const FeatureSet& frame, const std::vector<uint8_t>& skip);
    bool Verify(int model, const FeatureSet& frame, cv::Size frameSize,
                const std::vector<cv::Mat>& pyramid, Detection& out);

    // Matches every face-on feature of the model (shared ones too) near where the homography
    // puts it, and refits: more and better spread points than the first fit had.
    void Refine(const TargetData& data, const FeatureSet& frame, cv::Size frameSize,
                cv::Matx33d& h);
    void BuildGrid(const FeatureSet& frame, cv::Size frameSize);
    // The frame feature within a few pixels of p most like the descriptor, or -1.
    int NearestMatch(const uint8_t* descriptor, cv::Point2f p, const FeatureSet& frame) const;
    // Sub-pixel finish against the reference itself.
    void Polish(const TargetModel& model, const std::vector<cv::Mat>& pyramid, int level,
                Detection& d);

    std::vector<const TargetModel*> models_;
    bool gridBuilt_ = false;
    int gridCols_ = 0, gridRows_ = 0;
    std::vector<int> gridStart_, gridItems_;
    float smallest_ = 0, largest_ = 0; // frame feature sizes
    FeatureIndex index_;
    std::vector<FeatureIndex::Match> matches_;
    // How far a match's frame feature is turned from its page feature, degrees 0..360.
    float Turn(const FeatureSet& frame, const FeatureIndex::Match& m) const;

    std::vector<int> votes_;
    std::vector<uint16_t> turns_; // per model, votes in each turn bin
    std::vector<float> turn_;     // per model, the centre of its most common turn
    std::vector<int> candidates_;
    std::vector<cv::Point2f> src_, dst_;
    std::vector<uint8_t> mask_;
    std::vector<cv::Point2f> refSrc_, refDst_;
    std::vector<uint8_t> refMask_;
    std::vector<uint8_t> used_;
    ReferenceAlign align_;
};

} // namespace device
