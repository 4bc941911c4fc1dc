#pragma once
// Turns a page picture into target data, and judges how well a target will be recognised:
// how many features it has, how evenly they cover the page, and how far it stands from every
// other page (matches that survive a robust homography against another page mean confusion).
#include "device/tracker/TargetData.hpp"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace device {

// image: any 8-bit picture (gray, BGR or BGRA); it is brought to the reference width.
TargetData CompileTarget(const cv::Mat& image, std::string name, float physicalWidth = 1.0f);

// Pages of one book share their layout (frame, border, page-number badge): features found at
// the same place with the same look on another page of the set say nothing about which page
// is seen. They are removed from every page that has them. Returns the number removed.
int DropSharedFeatures(const std::vector<TargetData*>& targets);

struct QualityReport {
    int features = 0;
    int frontalFeatures = 0;
    float spread = 0;       // share of page cells holding features, 0..1
    float distinctness = 1; // 0..1, from the closest other page
    std::string closest;    // the other page most like this one
    int closestInliers = 0;
    int score = 0; // 0..100
};

QualityReport AssessQuality(const TargetData& target, const std::vector<const TargetData*>& others);

} // namespace device
