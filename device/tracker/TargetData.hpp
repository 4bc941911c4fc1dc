#pragma once
// One image target as stored in a target data file (.etd): its name, printed width, the features
// the recogniser matches against, a small copy of the page for the correlation check and the
// reference picture. Files are versioned and checksummed; a file that does not pass every check
// is refused whole.
//
// NOTE: a file is laid out to be mapped and used as it is: descriptors are read in place, the
// other arrays are plain copies, and the reference picture (a PNG) is decoded only when a page
// is first aligned with it.
#include "engine/base/Result.hpp"

#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace device {

struct TargetData {
    static constexpr uint32_t Version = 2;
    // Width of the correlation patch, in patch pixels.
    static constexpr int PatchWidth = 64;

    std::string name;
    // Width of the printed page in scene units (the bundled pages use 1).
    float physicalWidth = 1.0f;
    // Size of the reference picture; keypoints are in its pixels.
    cv::Size size;
    std::vector<cv::KeyPoint> keypoints;
    // One row of 32 bytes per keypoint (binary descriptors).
    cv::Mat descriptors;
    // Per keypoint: which simulated view it was found in (0 = the page seen face-on), with
    // LayoutFlag set for features other pages share: those only sharpen a pose, they never
    // vote for a page. Recognition features come first (face-on first), layout ones last.
    std::vector<uint8_t> views;
    static constexpr uint8_t LayoutFlag = 0x80;
    // The reference picture brought to PatchWidth wide (area average), 8-bit grey.
    cv::Mat patch;

    float PhysicalHeight() const {
        return size.width > 0 ? physicalWidth * size.height / size.width : 0.0f;
    }
    // Leading rows found in the face-on view and not shared.
    int FrontalCount() const;
    // Leading rows that take part in recognition.
    int RecognitionCount() const;

    // The grey reference picture, decoded from the file the first time it is asked for; empty
    // when it cannot be decoded. Not for several threads at once.
    const cv::Mat& Image() const;
    // Sets the picture (and its size and patch) of data made in memory.
    void SetImage(cv::Mat grey);

  private:
    friend struct TargetFileAccess;
    mutable cv::Mat image_;
    mutable bool pictureTried_ = false;
    std::shared_ptr<const void> storage_; // the bytes descriptors and png_ point into
    const uint8_t* png_ = nullptr;
    size_t pngSize_ = 0;
};

namespace TargetFile {

std::vector<uint8_t> Encode(const TargetData& data);
engine::Result<TargetData> Decode(const std::vector<uint8_t>& bytes);
engine::Status Save(const TargetData& data, const std::filesystem::path& path);
// Maps the file; the data keeps the mapping while any copy of it lives.
engine::Result<TargetData> Load(const std::filesystem::path& path);

} // namespace TargetFile

uint32_t Crc32(const uint8_t* data, size_t size);

} // namespace device
