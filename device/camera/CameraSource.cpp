/*
 * Turns a camera name into an open source. Fixed names and prefixes are tried first, and the disk
 * is asked last, so a file called "webcam" is reached only through the "video:" prefix. The
 * synthetic camera is opened directly, while the other kinds become a request to the capture
 * library.
 */
#include "device/camera/CameraSource.hpp"

#include "device/camera/CaptureLibrary.hpp"
#include "device/camera/SyntheticCamera.hpp"

#include <charconv>

namespace device {

engine::Status CameraSource::SetTorch(bool) {
    return engine::Error{"this camera has no torch"};
}

namespace {

// The two result types are distinct, so ownership is moved into a new one of the base type; an
// error keeps its text.
template <typename T>
engine::Result<std::unique_ptr<CameraSource>> Up(engine::Result<std::unique_ptr<T>> r) {
    if (!r) {
        return engine::Error{r.ErrorText()};
    }
    return std::unique_ptr<CameraSource>(std::move(r.Value()));
}

CaptureResult Capture(const char* kind, int index, std::filesystem::path path,
                      const CameraOptions& options) {
    return OpenCaptureSource({kind, index, std::move(path), options});
}

// The whole text must be a number: "3a" stops short of the end, "" does not parse and "-1" fails
// the range check.
bool ParseIndex(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= 0;
}

} // namespace

engine::Result<std::unique_ptr<CameraSource>> OpenCameraSource(std::string_view name,
                                                               const CameraOptions& options) {
    namespace fs = std::filesystem;
    if (name.empty() || name == "synthetic") {
        return Up(SyntheticCamera::Open(options));
    }
    int index = 0;
    if (name == "webcam") {
        return Capture("webcam", 0, {}, options);
    }
    if (name.starts_with("webcam:")) {
        if (!ParseIndex(name.substr(7), index)) {
            return engine::Error{"bad webcam number in " + std::string(name)};
        }
        return Capture("webcam", index, {}, options);
    }
    // A bad number is no error yet: the name falls through to the path checks below.
    if (name.starts_with("/dev/video") && ParseIndex(name.substr(10), index)) {
        return Capture("webcam", index, {}, options);
    }
    if (name.starts_with("video:")) {
        return Capture("video", 0, fs::path(name.substr(6)), options);
    }
    if (name.starts_with("folder:")) {
        return Capture("folder", 0, fs::path(name.substr(7)), options);
    }
    // With an error code passed, a failed lookup counts as "not there" instead of throwing.
    std::error_code ec;
    fs::path path(name);
    if (fs::is_directory(path, ec)) {
        return Capture("folder", 0, path, options);
    }
    if (fs::is_regular_file(path, ec)) {
        return Capture("video", 0, path, options);
    }
    // NOTE: a name that looks like a path is most likely a file that is not there.
    if (name.find('/') != std::string_view::npos || name.find('.') != std::string_view::npos) {
        return engine::Error{"there is no video file or picture folder at " + std::string(name)};
    }
    return engine::Error{"unknown camera " + std::string(name) +
                         " (synthetic, webcam, webcam:N, /dev/videoN, a video file or a folder)"};
}

} // namespace device
