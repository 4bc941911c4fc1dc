/*
 * Plays a folder's pictures as camera frames. Open lists and sorts the files once, so pictures
 * added later are not seen. Grab works out which index is due, decodes that file on the spot and
 * writes it into the texture as RGB at the size in the options. shown_ remembers the last index
 * tried, so a picture that stays due is not decoded twice.
 */
#include "device/capture/ImageFolderCamera.hpp"

#include "engine/base/OutsideFile.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

bool IsPicture(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // Makes ".JPG" match as well. The unsigned char parameter matters, since tolower is undefined
    // for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

} // namespace

engine::Result<std::unique_ptr<ImageFolderCamera>>
ImageFolderCamera::Open(const std::filesystem::path& folder, const CameraOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && IsPicture(it->path())) {
            files.push_back(it->path());
        }
    }
    if (ec) {
        return engine::Error{"cannot read folder " + folder.string() + ": " + ec.message()};
    }
    // Grab divides by the number of files and indexes the list, so an empty one must not get
    // through.
    if (files.empty()) {
        return engine::Error{"no pictures in " + folder.string()};
    }
    // Directory order is unspecified. The sort compares text, so "10.png" comes before "2.png".
    std::sort(files.begin(), files.end());
    return std::make_unique<ImageFolderCamera>(options, std::move(files));
}

ImageFolderCamera::ImageFolderCamera(const CameraOptions& options,
                                     std::vector<std::filesystem::path> files)
    : options_(options), lens_(CameraLens::FromFieldOfView(options.width, options.height,
                                                           options.horizontalFieldOfView)),
      files_(std::move(files)) {}

bool ImageFolderCamera::Grab(double time, engine::Texture& frame) {
    // With folderFps 2, time 1.6 gives index 3. In a folder of three pictures that becomes 0 when
    // looping and 2 when holding the last. Without a rate, the number of earlier calls is the
    // index.
    long index =
        options_.folderFps > 0 ? static_cast<long>(std::floor(time * options_.folderFps)) : grabs_;
    ++grabs_;
    long count = static_cast<long>(files_.size());
    index = options_.loop ? index % count : std::min(index, count - 1);
    if (index == shown_) {
        return false;
    }
    auto bytes =
        engine::ReadOutsideFile(files_[static_cast<size_t>(index)], engine::FileKinds::Picture);
    cv::Mat bgr;
    if (bytes && !bytes->empty()) {
        try {
            bgr = cv::imdecode(cv::Mat(1, static_cast<int>(bytes->size()), CV_8U, bytes->data()),
                               cv::IMREAD_COLOR);
        } catch (const cv::Exception&) {
            bgr.release();
        }
    }
    // Set before the check below, so an unreadable picture is not read again on each call while it
    // stays due.
    shown_ = index;
    if (bgr.empty()) {
        // NOTE: an unreadable picture is a frame the camera did not deliver.
        return false;
    }
    if (frame.width != options_.width || frame.height != options_.height ||
        frame.format != engine::PixelFormat::RGB24) {
        frame = engine::Texture(options_.width, options_.height, engine::PixelFormat::RGB24);
    }
    cv::Mat view(frame.height, frame.width, CV_8UC3, frame.pixels.data());
    if (bgr.size() != view.size()) {
        cv::resize(bgr, scratch_, view.size(), 0, 0, cv::INTER_AREA);
        cv::cvtColor(scratch_, view, cv::COLOR_BGR2RGB);
    } else {
        cv::cvtColor(bgr, view, cv::COLOR_BGR2RGB);
    }
    ++frame.version;
    return true;
}

} // namespace device
