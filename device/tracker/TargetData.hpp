#pragma once
// One image target as stored in a target data file (.etd): its name, printed width, reference
// picture and the features the recogniser matches against. Files are versioned and checksummed;
// a file that does not pass every check is refused whole.
#include "engine/base/Result.hpp"

#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace device {

struct TargetData {
    static constexpr uint32_t Version = 1;

    std::string name;
    // Width of the printed page in scene units (the bundled pages use 1).
    float physicalWidth = 1.0f;
    // Grayscale reference picture; keypoints are in its pixels.
    cv::Mat image;
    std::vector<cv::KeyPoint> keypoints;
    // One row of 32 bytes per keypoint (binary descriptors).
    cv::Mat descriptors;
    // Per keypoint: which simulated view it was found in (0 = the page seen face-on), with
    // LayoutFlag set for features other pages share: those only sharpen a pose, they never
    // vote for a page. Recognition features come first (face-on first), layout ones last.
    std::vector<uint8_t> views;
    static constexpr uint8_t LayoutFlag = 0x80;

    float PhysicalHeight() const {
        return image.cols > 0 ? physicalWidth * image.rows / image.cols : 0.0f;
    }
    // Leading rows found in the face-on view and not shared.
    int FrontalCount() const;
    // Leading rows that take part in recognition.
    int RecognitionCount() const;
};

namespace TargetFile {

std::vector<uint8_t> Encode(const TargetData& data);
engine::Result<TargetData> Decode(const std::vector<uint8_t>& bytes);
engine::Status Save(const TargetData& data, const std::filesystem::path& path);
engine::Result<TargetData> Load(const std::filesystem::path& path);

} // namespace TargetFile

uint32_t Crc32(const uint8_t* data, size_t size);

} // namespace device
