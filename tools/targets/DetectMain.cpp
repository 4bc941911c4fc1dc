// pb_detect: prints each target a picture shows with its four page corners in pixels.
//
//   pb_detect photo.jpg assets/StreamingAssets
#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"

#include "engine/base/PlatformLog.hpp"

#include <CLI/CLI.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    CLI::App app{"Find image targets in a picture"};
    std::string picturePath, folder;
    app.add_option("picture", picturePath, "any picture file")->required();
    app.add_option("targets", folder, "folder of .etd target files")->required();
    CLI11_PARSE(app, argc, argv);

    cv::Mat picture = cv::imread(picturePath, cv::IMREAD_GRAYSCALE);
    if (picture.empty()) {
        std::fprintf(stderr, "pb_detect: cannot read %s\n", picturePath.c_str());
        return 1;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // NOTE: what cannot be read (a link loop, a folder without permission) is skipped.
    auto walk =
        fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && walk != end; walk.increment(ec)) {
        std::error_code kindError;
        if (walk->is_regular_file(kindError) && walk->path().extension() == ".etd") {
            files.push_back(walk->path());
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "pb_detect: no target files in %s\n", folder.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    device::ImageTracker tracker;
    std::vector<std::unique_ptr<device::ImageTarget>> targets;
    for (const fs::path& f : files) {
        targets.push_back(std::make_unique<device::ImageTarget>());
        targets.back()->SetDataSource(device::TargetPathKind::Absolute, f.string());
        if (!targets.back()->Load()) {
            std::fprintf(stderr, "pb_detect: skipping %s\n", f.c_str());
        }
        tracker.Attach(*targets.back());
    }

    // NOTE: the tracker works on camera-sized frames; a large photo is scaled down for the
    // search and the corners scaled back to its pixels.
    const double scale =
        std::min(1.0, std::sqrt(640.0 * 480.0 / (double(picture.cols) * picture.rows)));
    cv::Mat frame = picture;
    if (scale < 1.0) {
        cv::resize(picture, frame, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    tracker.SetCameraIntrinsics(
        device::CameraIntrinsics::FromFieldOfView(frame.cols, frame.rows, 60));
    tracker.Start();
    tracker.ProcessFrame(frame);

    int seen = 0;
    for (const auto& t : targets) {
        if (!t->IsTracked()) {
            continue;
        }
        ++seen;
        std::printf("%s", t->Name().c_str());
        for (const cv::Point2f& c : t->Pose().corners) {
            std::printf(" (%.1f, %.1f)", c.x / scale, c.y / scale);
        }
        std::printf("\n");
    }
    if (seen == 0) {
        std::printf("no target seen\n");
    }
    return 0;
}
