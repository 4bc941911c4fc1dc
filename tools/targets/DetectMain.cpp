// pb_detect: prints each target a picture shows with its four page corners in pixels. The target
// files are loaded once for all the pictures given; a folder stands for every picture in it.
//
//   pb_detect photo.jpg assets/StreamingAssets
//   pb_detect photos/ more.png --targets assets/StreamingAssets
#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"

#include <CLI/CLI.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// Files with `extension` (or pictures, when empty) below `folder`, sorted.
std::vector<fs::path> FilesBelow(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    // NOTE: what cannot be read (a link loop, a folder without permission) is skipped.
    auto walk =
        fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && walk != end; walk.increment(ec)) {
        std::error_code kindError;
        auto it = &*walk;
        if (it->is_regular_file(kindError) &&
            (extension.empty() ? IsPicture(it->path()) : it->path().extension() == extension)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Find image targets in pictures"};
    std::vector<std::string> inputs;
    std::string folder;
    app.add_option("inputs", inputs,
                   "pictures or folders of them; without --targets the last is the folder of "
                   ".etd target files")
        ->required();
    app.add_option("-t,--targets", folder, "folder of .etd target files");
    CLI11_PARSE(app, argc, argv);
    if (folder.empty()) {
        if (inputs.size() < 2) {
            std::fprintf(stderr, "pb_detect: give pictures and the folder of target files\n");
            return 1;
        }
        folder = inputs.back();
        inputs.pop_back();
    }

    const auto loadStart = std::chrono::steady_clock::now();
    std::vector<fs::path> files = FilesBelow(folder, ".etd");
    if (files.empty()) {
        std::fprintf(stderr, "pb_detect: no target files in %s\n", folder.c_str());
        return 1;
    }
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
    const double loadMs = MillisecondsSince(loadStart);

    std::vector<fs::path> pictures;
    for (const std::string& in : inputs) {
        if (fs::is_directory(in)) {
            std::vector<fs::path> found = FilesBelow(in, "");
            pictures.insert(pictures.end(), found.begin(), found.end());
        } else {
            pictures.emplace_back(in);
        }
    }
    const bool named = pictures.size() > 1;
    int failed = 0;
    double detectMs = 0;
    for (const fs::path& path : pictures) {
        cv::Mat picture = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
        if (picture.empty()) {
            std::fprintf(stderr, "pb_detect: cannot read %s\n", path.c_str());
            ++failed;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        // NOTE: the tracker works on camera-sized frames; a photo larger than a 720p frame is
        // scaled down to that for the search (a far page keeps enough pixels) and the corners
        // scaled back to its pixels.
        const double scale =
            std::min(1.0, std::sqrt(1280.0 * 720.0 / (double(picture.cols) * picture.rows)));
        cv::Mat frame = picture;
        if (scale < 1.0) {
            cv::resize(picture, frame, cv::Size(), scale, scale, cv::INTER_AREA);
        }
        // Every picture is a first sight: nothing is carried over from the one before.
        tracker.Stop();
        tracker.SetCameraIntrinsics(
            device::CameraIntrinsics::FromFieldOfView(frame.cols, frame.rows, 60));
        tracker.Start();
        // NOTE: the tracker's searches alternate between the frame and the frame halved (a
        // page filling the picture shows at the reference's scale only there), so a picture
        // in which nothing is found at once is given a second time.
        tracker.ProcessFrame(frame);
        if (std::none_of(targets.begin(), targets.end(),
                         [](const auto& t) { return t->IsTracked(); })) {
            tracker.ProcessFrame(frame);
        }
        detectMs += MillisecondsSince(start);

        int seen = 0;
        for (const auto& t : targets) {
            if (!t->IsTracked()) {
                continue;
            }
            ++seen;
            std::printf("%s%s", named ? (path.string() + ": ").c_str() : "", t->Name().c_str());
            for (const cv::Point2f& c : t->Pose().corners) {
                std::printf(" (%.1f, %.1f)", c.x / scale, c.y / scale);
            }
            std::printf("\n");
        }
        if (seen == 0) {
            std::printf("%sno target seen\n", named ? (path.string() + ": ").c_str() : "");
        }
    }
    std::fprintf(stderr, "pb_detect: %zu targets loaded in %.1f ms; %zu pictures, %.1f ms each\n",
                 targets.size(), loadMs, pictures.size(),
                 pictures.empty() ? 0.0 : detectMs / double(pictures.size()));
    return failed > 0 ? 1 : 0;
}
