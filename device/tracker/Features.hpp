#pragma once
// Binary corner features of camera frames and of reference pictures. A reference picture is
// also seen through a few simulated tilts, so a page tilted far from the camera still meets
// descriptors made for that view; the frame itself needs only a short scale pyramid.
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

namespace device {

struct FeatureSet {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    std::vector<uint8_t> views; // per keypoint, for reference pictures
};

// The width reference pictures are brought to before their features are taken.
constexpr int ReferenceWidth = 480;

// Features of a grayscale reference picture over the face-on view and the tilted views.
FeatureSet ExtractReferenceFeatures(const cv::Mat& gray);

// Frame features with a corner threshold that follows the frame's contrast (dim light).
class FrameFeatures {
  public:
    explicit FrameFeatures(int maxFeatures = 500, int levels = 3);
    // scale: how many frame pixels one pixel of `gray` stands for (2 for the frame halved);
    // keypoints are given in frame pixels.
    // mask (optional, the size of gray): where features may be taken.
    void Extract(const cv::Mat& gray, FeatureSet& out, float scale = 1.0f,
                 const cv::Mat& mask = cv::Mat());

  private:
    cv::Ptr<cv::ORB> orb_;
};

} // namespace device
