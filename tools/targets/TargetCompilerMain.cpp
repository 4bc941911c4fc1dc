// pb_targetc: compiles page pictures into target data files and reports their quality.
//
//   pb_targetc assets/book --out assets/StreamingAssets --min-score 75
//
// A folder is searched for .png/.jpg pictures; each becomes <out>/<path below the folder>.etd,
// named after the picture's file name. Every page is compared with every other page given.
#include "device/tracker/TargetCompiler.hpp"
#include "device/tracker/TargetData.hpp"
#include "tools/common/TrackedFiles.hpp"

#include <CLI/CLI.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Input {
    fs::path picture;
    fs::path relative; // output path below --out, without extension change
};

bool IsPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    // Lowercasing lets .JPG count as well. The unsigned char parameter matters because tolower is
    // undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Keeps the order of the arguments. Within a folder the pictures are sorted, since directory
// iteration has no specified order and the report should not change between runs.
std::vector<Input> Collect(const std::vector<std::string>& args) {
    std::vector<Input> inputs;
    for (const std::string& a : args) {
        fs::path p(a);
        if (fs::is_directory(p)) {
            std::vector<fs::path> found;
            for (const auto& e : fs::recursive_directory_iterator(p)) {
                if (e.is_regular_file() && IsPicture(e.path())) {
                    found.push_back(e.path());
                }
            }
            std::sort(found.begin(), found.end());
            for (const fs::path& f : found) {
                // Subfolders are kept: for the argument assets/book, the picture
                // assets/book/a/p1.png becomes a/p1.png and later <out>/a/p1.etd.
                inputs.push_back({f, fs::relative(f, p)});
            }
        } else {
            // A picture named directly goes straight into the output folder, without its own
            // folders. Its extension is not checked here; main stops if it cannot be read as an
            // image.
            inputs.push_back({p, p.filename()});
        }
    }
    return inputs;
}

} // namespace

// Works in stages over all pages: collect, compile, drop shared features, save, then score.
// Returns 1 when a stage fails and 2 when everything was written but a page scored too low.
int main(int argc, char** argv) {
    CLI::App app{"Compile page pictures into target data files (.etd)"};
    std::vector<std::string> args;
    std::string out = ".";
    float width = 1.0f;
    int minScore = 0;
    app.add_option("inputs", args, "page pictures or folders of them")->required();
    app.add_option("-o,--out", out, "output folder");
    app.add_option("-w,--width", width, "printed page width in scene units");
    app.add_option("--min-score", minScore, "fail when a page scores lower (0-100)");
    bool force = false;
    app.add_flag("--force", force, "overwrite target files tracked in the source tree");
    CLI11_PARSE(app, argc, argv);

    std::vector<Input> inputs = Collect(args);
    std::vector<device::TargetData> targets;
    std::vector<fs::path> outputs;
    for (const Input& in : inputs) {
        outputs.push_back((fs::path(out) / in.relative).replace_extension(".etd"));
    }
    // Asked for all outputs before any picture is compiled, so a refusal ends the run with nothing
    // written.
    if (!tools::MayOverwrite("pb_targetc", outputs, force)) {
        return 1;
    }
    // Fills `targets` in the order of `inputs`, so targets[i] belongs to outputs[i] below. An
    // unreadable picture ends the run before the first file is saved.
    for (const Input& in : inputs) {
        cv::Mat picture = cv::imread(in.picture.string(), cv::IMREAD_COLOR);
        if (picture.empty()) {
            std::fprintf(stderr, "pb_targetc: cannot read %s\n", in.picture.c_str());
            return 1;
        }
        targets.push_back(device::CompileTarget(picture, in.picture.stem().string(), width));
    }
    // The pointers are taken only once `targets` is complete, because a further push_back could
    // move its elements and leave them dangling.
    std::vector<device::TargetData*> set;
    for (device::TargetData& t : targets) {
        set.push_back(&t);
    }
    // Needs every page at once and works on the targets in place, so it has to run before the
    // saving loop for the files to contain its result.
    int shared = device::DropSharedFeatures(set);
    std::printf("%d features shared between pages kept for pose refinement only\n", shared);
    for (size_t i = 0; i < targets.size(); ++i) {
        fs::create_directories(outputs[i].parent_path());
        // A failed save stops here; files written earlier in the loop stay on disk.
        engine::Status saved = device::TargetFile::Save(targets[i], outputs[i]);
        if (!saved) {
            std::fprintf(stderr, "pb_targetc: %s\n", saved.ErrorText().c_str());
            return 1;
        }
    }

    std::vector<const device::TargetData*> all;
    for (const device::TargetData& t : targets) {
        all.push_back(&t);
    }
    std::printf("%-24s %8s %8s %7s %9s  %-24s %5s\n", "target", "features", "face-on", "spread",
                "distinct", "closest", "score");
    int failed = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Each page is assessed against the full list, which includes the page itself. The files
        // are already saved by now, so a low score does not hold them back.
        device::QualityReport r = device::AssessQuality(targets[i], all);
        std::printf("%-24s %8d %8d %6.0f%% %8.0f%%  %-24s %5d%s\n", targets[i].name.c_str(),
                    r.features, r.frontalFeatures, r.spread * 100, r.distinctness * 100,
                    (r.closest + " (" + std::to_string(r.closestInliers) + ")").c_str(), r.score,
                    r.score < minScore ? "  LOW" : "");
        // The minimum itself passes: with --min-score 75, a page at 75 is fine and one at 74 is
        // marked LOW and counted.
        failed += r.score < minScore ? 1 : 0;
    }
    std::printf("%zu targets written to %s\n", targets.size(), out.c_str());
    return failed > 0 ? 2 : 0;
}
