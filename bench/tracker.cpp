// The image tracker on 640 x 480 frames, one core: (a) a frame without any page, (b) a frame in
// which a page appears, (c) a frame of a page already tracked; against the plain pipeline (ORB
// with 500 features, brute-force 2-NN ratio matching against each target in turn, a robust
// homography per target), with the 37 bundled targets and with 200 targets.
//
// Before the timings the program prints the accuracy figures: the photo table (the synthetic
// camera filming the printed book as a phone would, one row per condition), recall and corner
// error on the pose table, frames to found and to lost, wrong pages and false founds. Loading
// is timed from the target files.
#include "tests/device/tracker/BookTargets.hpp"
#include "tests/device/tracker/PhotoControls.hpp"
#include "tests/device/tracker/SyntheticView.hpp"

#include "device/camera/SyntheticCamera.hpp"
#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"
#include "device/tracker/TargetCompiler.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Page {
    std::string name;
    std::string pack;
    cv::Mat picture;
};

struct Library {
    std::vector<Page> pages;
    std::vector<std::unique_ptr<device::ImageTarget>> book;      // the 37 bundled targets
    std::vector<std::unique_ptr<device::ImageTarget>> generated; // 163 more, from test pages
    std::filesystem::path generatedFolder;                       // the generated targets as files
    ~Library() { std::filesystem::remove_all(generatedFolder); }
};

Library& Lib() {
    static Library* lib = [] {
        auto* l = new Library;
        l->book = pbtest::BookTargets();
        for (const pbtest::BookPage& page : pbtest::BookPages()) {
            l->pages.push_back(
                {page.name, page.pack, cv::imread(page.PicturePath(), cv::IMREAD_GRAYSCALE)});
        }
        for (auto& t : l->book) {
            if (!t->Load()) {
                std::fprintf(stderr, "bench_tracker: %s did not load\n", t->Name().c_str());
                std::exit(1);
            }
        }
        return l;
    }();
    return *lib;
}

// The 163 generated targets, compiled on every core when first asked for.
Library& Generated() {
    static Library* lib = [] {
        Library* l = &Lib();
        std::vector<device::TargetData> data(163);
        cv::parallel_for_(cv::Range(0, 163), [&](const cv::Range& r) {
            for (int i = r.start; i < r.end; ++i) {
                data[i] = device::CompileTarget(pbtest::TestPage(5000 + i),
                                                cv::format("generated%03d", i));
            }
        });
        l->generatedFolder = std::filesystem::temp_directory_path() /
                             ("bench_tracker_" + std::to_string(::getpid()));
        std::filesystem::create_directories(l->generatedFolder);
        for (auto& d : data) {
            if (!device::TargetFile::Save(d, l->generatedFolder / (d.name + ".etd"))) {
                std::fprintf(stderr, "bench_tracker: cannot write %s\n", d.name.c_str());
                std::exit(1);
            }
            l->generated.push_back(std::make_unique<device::ImageTarget>());
            l->generated.back()->SetData(std::move(d));
        }
        return l;
    }();
    return *lib;
}

void AttachBook(device::ImageTracker& tracker, bool withGenerated) {
    for (auto& t : Lib().book) {
        tracker.Attach(*t);
    }
    if (withGenerated) {
        for (auto& t : Generated().generated) {
            tracker.Attach(*t);
        }
    }
    tracker.Start();
    // The shared index is built on the first frame after attaching; keep that out of the timings.
    tracker.ProcessFrame(pbtest::Clutter({640, 480}, 1));
}

pbtest::View ShowPage(int page, const pbtest::ViewSpec& shot) {
    const Page& p = Lib().pages[page];
    return pbtest::RenderView(p.picture, Lib().book[page]->Data()->size, shot);
}

pbtest::ViewSpec AppearingSpec() {
    pbtest::ViewSpec s;
    s.fill = 0.35f;
    s.roll = 30;
    s.tilt = 20;
    s.tiltAxis = 40;
    s.seed = 77;
    return s;
}

// ---- the plain pipeline ----

struct PlainPipeline {
    explicit PlainPipeline(bool withGenerated) {
        auto add = [&](const device::ImageTarget& t) {
            const device::TargetData& d = *t.Data();
            const int n = d.FrontalCount();
            targets.push_back(
                {d.descriptors.rowRange(0, n),
                 std::vector<cv::KeyPoint>(d.keypoints.begin(), d.keypoints.begin() + n)});
        };
        for (auto& t : Lib().book) {
            add(*t);
        }
        if (withGenerated) {
            for (auto& t : Generated().generated) {
                add(*t);
            }
        }
    }
    // Index of the best target with a homography of at least 12 inliers, or -1.
    int Run(const cv::Mat& gray) {
        orb->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
        int best = -1, bestInliers = 11;
        for (size_t t = 0; t < targets.size(); ++t) {
            knn.clear();
            matcher.knnMatch(descriptors, targets[t].descriptors, knn, 2);
            src.clear();
            dst.clear();
            for (const auto& m : knn) {
                if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) {
                    src.push_back(targets[t].keypoints[m[0].trainIdx].pt);
                    dst.push_back(keypoints[m[0].queryIdx].pt);
                }
            }
            if (src.size() < 4) {
                continue;
            }
            cv::Mat h = cv::findHomography(src, dst, cv::RANSAC, 4.0, mask, 1000, 0.995);
            int inliers = h.empty() ? 0 : cv::countNonZero(mask);
            if (inliers > bestInliers) {
                best = static_cast<int>(t);
                bestInliers = inliers;
            }
        }
        return best;
    }

    struct Target {
        cv::Mat descriptors;
        std::vector<cv::KeyPoint> keypoints;
    };
    std::vector<Target> targets;
    cv::Ptr<cv::ORB> orb = cv::ORB::create(500);
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    std::vector<std::vector<cv::DMatch>> knn;
    std::vector<cv::Point2f> src, dst;
    std::vector<uint8_t> mask;
};

// ---- timings ----

// state.range(1): frame width (480 or 720 lines high), the frame taken at its full resolution.
void BM_NoPage(benchmark::State& state) {
    device::ImageTracker tracker;
    AttachBook(tracker, state.range(0) > 37);
    const cv::Size size = state.range(1) > 640 ? cv::Size(1280, 720) : cv::Size(640, 480);
    cv::Mat frame = pbtest::Clutter(size, 9);
    for (auto _ : state) {
        tracker.ProcessFrame(frame);
    }
}
BENCHMARK(BM_NoPage)
    ->Args({37, 640})
    ->Args({200, 640})
    ->Args({37, 1280})
    ->Unit(benchmark::kMillisecond);

void BM_PageAppears(benchmark::State& state) {
    device::ImageTracker tracker;
    AttachBook(tracker, state.range(0) > 37);
    pbtest::View view = ShowPage(5, AppearingSpec());
    int found = 0;
    for (auto _ : state) {
        tracker.Stop();
        tracker.Start();
        tracker.ProcessFrame(view.gray);
        found += Lib().book[5]->IsTracked() ? 1 : 0;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageAppears)->Arg(37)->Arg(200)->Unit(benchmark::kMillisecond);

// state.range(1): 0 follows only, 1 also searches the frame for other pages every few frames.
void BM_PageTracked(benchmark::State& state) {
    device::TrackerSettings settings;
    if (state.range(1) == 0) {
        settings.searchInterval = 1 << 30;
    }
    device::ImageTracker tracker(settings);
    AttachBook(tracker, state.range(0) > 37);
    pbtest::ViewSpec shot = AppearingSpec();
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 8; ++i) {
        shot.shiftX = 0.01f * (i < 4 ? i : 8 - i);
        shot.seed = 100 + i;
        frames.push_back(ShowPage(5, shot).gray);
    }
    tracker.ProcessFrame(frames[0]);
    size_t i = 0;
    int tracked = 0;
    for (auto _ : state) {
        tracker.ProcessFrame(frames[++i % frames.size()]);
        tracked += Lib().book[5]->IsTracked() ? 1 : 0;
    }
    state.counters["tracked"] = benchmark::Counter(tracked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageTracked)
    ->Args({37, 0})
    ->Args({37, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// Reading the target files, attaching the targets and building the shared index, as a start-up
// does (the files are in the page cache after the first round).
void BM_AttachAndIndex(benchmark::State& state) {
    std::vector<std::string> files;
    for (const pbtest::BookPage& page : pbtest::BookPages()) {
        files.push_back(page.TargetPath());
    }
    const int generated = static_cast<int>(state.range(0)) - 37;
    for (int i = 0; i < generated; ++i) {
        files.push_back(
            (Generated().generatedFolder / cv::format("generated%03d.etd", i)).string());
    }
    for (auto _ : state) {
        device::ImageTracker tracker;
        std::vector<std::unique_ptr<device::ImageTarget>> targets;
        for (const std::string& f : files) {
            targets.push_back(std::make_unique<device::ImageTarget>());
            targets.back()->SetDataSource(f.front() == '/'
                                              ? device::TargetPathKind::Absolute
                                              : device::TargetPathKind::StreamingAssets,
                                          f);
            tracker.Attach(*targets.back());
        }
        tracker.Start();
        tracker.ProcessFrame(pbtest::Clutter({640, 480}, 1));
        state.PauseTiming();
        for (const auto& t : targets) {
            if (!t->IsLoaded()) {
                state.SkipWithError("a target did not load");
            }
        }
        targets.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AttachAndIndex)->Arg(37)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PlainNoPage(benchmark::State& state) {
    PlainPipeline plain(state.range(0) > 37);
    cv::Mat frame = pbtest::Clutter({640, 480}, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.Run(frame));
    }
}
BENCHMARK(BM_PlainNoPage)->Arg(37)->Unit(benchmark::kMillisecond);

void BM_PlainPageAppears(benchmark::State& state) {
    PlainPipeline plain(state.range(0) > 37);
    pbtest::View view = ShowPage(5, AppearingSpec());
    int found = 0;
    for (auto _ : state) {
        found += plain.Run(view.gray) == 5 ? 1 : 0;
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainPageAppears)->Arg(37)->Arg(200)->Unit(benchmark::kMillisecond);

// ---- accuracy ----

struct ViewKind {
    const char* label;
    float fill, roll, tilt, blur, light, noise, cover;
};

// One row per robustness condition; every page is shown under every row, with its own
// rotation, tilt direction and position drawn from the page and row numbers.
const ViewKind Kinds[] = {
    {"face-on", 0.4f, 0, 0, 0, 1, 2, 0},
    {"small (15%)", 0.15f, 0, 10, 0, 1, 2, 0},
    {"filling (100%)", 1.0f, 0, 0, 0, 1, 2, 0},
    {"any rotation", 0.35f, -1, 10, 0, 1, 2, 0},
    {"tilt 45", 0.3f, -1, 45, 0, 1, 2, 0},
    {"tilt 60", 0.3f, -1, 60, 0, 1, 2, 0},
    {"motion blur 7 px", 0.35f, -1, 15, 7, 1, 2, 0},
    {"dim (30% light)", 0.35f, -1, 15, 0, 0.3f, 3, 0},
    {"covered 30%", 0.4f, -1, 10, 0, 1, 2, 0.3f},
    {"mixed", 0.3f, -1, 35, 4, 0.5f, 3, 0.15f},
};

struct Tally {
    int shown = 0, found = 0, foundFirst = 0, wrong = 0;
    std::vector<float> errors;
};

void PoseTable(device::ImageTracker& tracker) {
    std::printf("\nPose table (every page under every condition, found within 2 frames, corners <= "
                "5 px)\n");
    Tally all;
    int bigShown = 0, bigFound = 0;
    for (size_t k = 0; k < std::size(Kinds); ++k) {
        const ViewKind& kind = Kinds[k];
        Tally t;
        for (size_t p = 0; p < Lib().pages.size(); ++p) {
            const uint32_t seed = static_cast<uint32_t>(k * 1000 + p + 1);
            cv::RNG rng(seed);
            pbtest::ViewSpec s;
            s.fill = kind.fill;
            s.roll = kind.roll < 0 ? float(rng.uniform(0.0, 360.0)) : kind.roll;
            s.tilt = kind.tilt;
            s.tiltAxis = float(rng.uniform(0.0, 180.0));
            s.blur = kind.blur;
            s.light = kind.light;
            s.noise = kind.noise;
            s.cover = kind.cover;
            s.seed = seed;
            if (kind.fill < 0.9f) {
                s.shiftX = float(rng.uniform(-0.1, 0.1));
                s.shiftY = float(rng.uniform(-0.1, 0.1));
            }
            pbtest::View view = ShowPage(static_cast<int>(p), s);
            tracker.Stop();
            tracker.Start();
            device::ImageTarget& target = *Lib().book[p];
            int frames = 0;
            while (frames < 2 && !target.IsTracked()) {
                tracker.ProcessFrame(view.gray);
                ++frames;
            }
            for (auto& other : Lib().book) {
                t.wrong += other.get() != &target && other->IsTracked() ? 1 : 0;
            }
            ++t.shown;
            if (target.IsTracked()) {
                float e = pbtest::CornerError(target.Pose().corners, view.corners);
                t.errors.push_back(e);
                if (e <= 5.0f) {
                    ++t.found;
                    t.foundFirst += frames == 1 ? 1 : 0;
                }
            }
            if (kind.fill >= 0.25f) {
                ++bigShown;
                bigFound += target.IsTracked() && frames <= 2 ? 1 : 0;
            }
        }
        std::sort(t.errors.begin(), t.errors.end());
        std::printf(
            "  %-18s recall %3d/%d  first frame %3d  median corner error %.2f px  max %.2f px\n",
            kind.label, t.found, t.shown, t.foundFirst,
            t.errors.empty() ? 0.0f : t.errors[t.errors.size() / 2],
            t.errors.empty() ? 0.0f : t.errors.back());
        all.shown += t.shown;
        all.found += t.found;
        all.foundFirst += t.foundFirst;
        all.wrong += t.wrong;
        all.errors.insert(all.errors.end(), t.errors.begin(), t.errors.end());
    }
    std::sort(all.errors.begin(), all.errors.end());
    std::printf("  all: recall %.1f%% (%d/%d), found on the first frame %d, wrong pages %d\n",
                100.0 * all.found / all.shown, all.found, all.shown, all.foundFirst, all.wrong);
    std::printf("  corner error: median %.2f px, 95th percentile %.2f px, max %.2f px\n",
                all.errors[all.errors.size() / 2], all.errors[all.errors.size() * 95 / 100],
                all.errors.back());
    std::printf("  pages filling >= 25%%: found within 2 frames %d/%d\n", bigFound, bigShown);
}

void LostFrames(device::ImageTracker& tracker) {
    std::printf("\nLost after leaving (frames from the first frame without the page until lost)\n");
    int worstCut = 0, worstSlide = 0, runs = 0;
    for (int p = 0; p < static_cast<int>(Lib().pages.size()); p += 3) {
        for (int mode = 0; mode < 2; ++mode) {
            tracker.Stop();
            tracker.Start();
            device::ImageTarget& target = *Lib().book[p];
            pbtest::ViewSpec s = AppearingSpec();
            s.seed = 300 + p;
            for (int f = 0; f < 6; ++f) {
                s.shiftX = 0.01f * f;
                tracker.ProcessFrame(ShowPage(p, s).gray);
            }
            if (!target.IsTracked()) {
                std::printf("  page %d not tracked before leaving\n", p);
                continue;
            }
            int frames = 0;
            if (mode == 0) {
                // Cut to a view without the book.
                while (target.IsTracked() && frames < 30) {
                    tracker.ProcessFrame(pbtest::Clutter({640, 480}, 900 + frames));
                    ++frames;
                }
                worstCut = std::max(worstCut, frames);
            } else {
                // Slide out to the right, 8% of the width a frame; count from the first frame
                // in which no part of the page is inside the picture.
                int outside = -1, f = 0;
                while (target.IsTracked() && f < 60) {
                    s.shiftX += 0.08f;
                    pbtest::View v = ShowPage(p, s);
                    float minX =
                        std::min({v.corners[0].x, v.corners[1].x, v.corners[2].x, v.corners[3].x});
                    if (outside < 0 && minX >= 640) {
                        outside = f;
                    }
                    tracker.ProcessFrame(v.gray);
                    ++f;
                }
                frames = outside < 0 ? 0 : f - outside;
                worstSlide = std::max(worstSlide, frames);
            }
            ++runs;
        }
    }
    std::printf("  %d runs: cut away worst %d frames, slid out worst %d frames after it left\n",
                runs, worstCut, worstSlide);
}

void FalseFounds(device::ImageTracker& tracker) {
    int founds = 0;
    std::vector<engine::Connection> counting;
    for (auto& t : Lib().book) {
        counting.push_back(t->onFound.Connect([&founds](device::ImageTarget&) { ++founds; }));
    }
    tracker.Stop();
    tracker.Start();
    for (int i = 0; i < 500; ++i) {
        cv::Mat frame;
        if (i % 2 == 0) {
            frame = pbtest::Clutter({640, 480}, 20000 + i);
        } else {
            // Pictures of pages that are not in the book.
            pbtest::ViewSpec s = AppearingSpec();
            s.seed = 20000 + i;
            s.roll = float(i % 360);
            frame = pbtest::RenderView(pbtest::TestPage(30000 + i), {480, 680}, s).gray;
        }
        tracker.ProcessFrame(frame);
    }
    std::printf(
        "\nFrames without the book: 500 (250 clutter, 250 other pictures), false founds %d\n",
        founds);
}

// ---- photo-like frames from the synthetic camera ----

// The book as a phone films it (pbtest::PhonePhoto), held at a varied distance, rotation and tilt.
void PhotoLike(device::SyntheticControls& c, cv::RNG& rng) {
    pbtest::PhonePhoto(c);
    c.distance = float(rng.uniform(2.2, 3.0));
    c.rotation = float(rng.uniform(-20.0, 20.0));
    c.tilt = float(rng.uniform(5.0, 25.0));
    c.turn = float(rng.uniform(-15.0, 15.0));
    c.offsetX = float(rng.uniform(-0.15, 0.15));
    c.offsetY = float(rng.uniform(-0.1, 0.1));
}

// Distance at which a face-on page picture is `pixels` high in a frame of focal length f.
float DistanceFor(float pixels, float f) {
    return f * 1.414f / pixels;
}

struct CameraRow {
    const char* label;
    int width, height;
    void (*set)(device::SyntheticControls&, cv::RNG&, float focal);
    bool facing = false; // an open book: both pages count
    int settle = 0;      // frames followed after it is found before the corners are measured
};

const CameraRow CameraRows[] = {
    {"plain", 640, 480, [](device::SyntheticControls&, cv::RNG&, float) {}},
    {"far, 100 px high", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float f) {
         c.distance = DistanceFor(float(rng.uniform(100.0, 120.0)), f);
         c.tilt = float(rng.uniform(0.0, 15.0));
     }},
    {"far, 720p, 150 px", 1280, 720,
     [](device::SyntheticControls& c, cv::RNG& rng, float f) {
         c.distance = DistanceFor(float(rng.uniform(150.0, 170.0)), f);
         c.tilt = float(rng.uniform(0.0, 15.0));
     }},
    {"tilt 52-65", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.tilt = float(rng.uniform(52.0, 65.0));
         c.turn = float(rng.uniform(-10.0, 10.0));
         c.distance = float(rng.uniform(1.9, 2.4));
     }},
    {"motion blur 10-15", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.motionBlur = float(rng.uniform(10.0, 15.0));
         c.motionAngle = float(rng.uniform(0.0, 180.0));
     }},
    {"glare", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.glare = float(rng.uniform(0.7, 1.0));
         c.glareX = float(rng.uniform(-0.3, 0.3));
         c.glareY = float(rng.uniform(-0.4, 0.4));
         c.glareSize = float(rng.uniform(0.1, 0.2));
     }},
    {"hand over 30%", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.cover = float(rng.uniform(0.28, 0.32));
     }},
    {"open book", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.distance = float(rng.uniform(3.2, 3.8));
         c.offsetX = -0.55f + float(rng.uniform(-0.1, 0.1));
     },
     true},
    {"curled page", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.bend = float(rng.uniform(1.5, 3.0));
         c.bendFrom = float(rng.uniform(0.0, 0.2));
     }},
    // NOTE: the bend is surveyed in the frames after a find.
    {"curled, 15 frames on", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.bend = float(rng.uniform(1.5, 3.0));
         c.bendFrom = float(rng.uniform(0.0, 0.2));
     },
     false, 15},
    {"three at once", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.tilt = float(rng.uniform(40.0, 55.0));
         c.motionBlur = float(rng.uniform(6.0, 10.0));
         c.motionAngle = float(rng.uniform(0.0, 180.0));
         c.glare = 0.8f;
         c.glareX = float(rng.uniform(-0.3, 0.3));
         c.cover = 0.2f;
     }},
    // NOTE: last, so the rows above keep the cases they drew.
    {"curled, 3 frames on", 640, 480,
     [](device::SyntheticControls& c, cv::RNG& rng, float) {
         c.bend = float(rng.uniform(1.5, 3.0));
         c.bendFrom = float(rng.uniform(0.0, 0.2));
     },
     false, 3},
    // NOTE: a flat page is surveyed for a bend in the frames after its find too.
    {"plain, 15 frames on", 640, 480, [](device::SyntheticControls&, cv::RNG&, float) {}, false,
     15},
};

// Frames of page 5 as a phone films it, lying flat or curled (bend per page width), the camera
// drifting slowly over 16 frames and back.
std::vector<cv::Mat> CurledFrames(device::ImageTracker& tracker, float bend) {
    device::CameraOptions options;
    options.bookFolder = std::string(PB_SOURCE_DIR) + "/assets/book";
    options.seed = 5;
    auto camera = std::move(device::SyntheticCamera::Open(options)).Value();
    tracker.SetCameraIntrinsics(device::CameraIntrinsics::FromFieldOfView(
        options.width, options.height, options.horizontalFieldOfView));
    cv::RNG rng(3);
    PhotoLike(camera->Controls(), rng);
    camera->Controls().bend = bend;
    camera->Controls().bendFrom = 0.1f;
    camera->Controls().page = camera->PageIndex(Lib().pages[5].name);
    std::vector<cv::Mat> frames;
    cv::Mat rgb(options.height, options.width, CV_8UC3);
    for (int i = 0; i < 32; ++i) {
        camera->Controls().offsetX += i < 16 ? 0.002f : -0.002f;
        camera->Render(i / 30.0, rgb);
        cv::cvtColor(rgb, frames.emplace_back(), cv::COLOR_RGB2GRAY);
    }
    return frames;
}

// A curled page followed (only): its surface is measured against the reference every few
// frames. state.range(0): 0 the same page lying flat, 1 curled.
void BM_BentPageTracked(benchmark::State& state) {
    device::TrackerSettings settings;
    settings.searchInterval = 1 << 30;
    device::ImageTracker tracker(settings);
    AttachBook(tracker, false);
    const std::vector<cv::Mat> frames = CurledFrames(tracker, state.range(0) == 0 ? 0.0f : 2.2f);
    for (int i = 0; i < 16; ++i) {
        tracker.ProcessFrame(frames[i]); // found, then surveyed for its bend
    }
    size_t i = 16;
    int tracked = 0, bent = 0;
    for (auto _ : state) {
        tracker.ProcessFrame(frames[++i % frames.size()]);
        tracked += Lib().book[5]->IsTracked() ? 1 : 0;
        bent += Lib().book[5]->Pose().bend.Flat() ? 0 : 1;
    }
    state.counters["tracked"] = benchmark::Counter(tracked, benchmark::Counter::kAvgIterations);
    state.counters["bent"] = benchmark::Counter(bent, benchmark::Counter::kAvgIterations);
    tracker.SetCameraIntrinsics({});
}
BENCHMARK(BM_BentPageTracked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The eight frames after a curled page's find, in which it is surveyed for its bend (the find
// itself is not timed), and the share of them that end with it bent.
void BM_CurledPageSurveyed(benchmark::State& state) {
    constexpr int Frames = 8;
    device::TrackerSettings settings;
    settings.searchInterval = 1 << 30;
    device::ImageTracker tracker(settings);
    AttachBook(tracker, false);
    const std::vector<cv::Mat> frames = CurledFrames(tracker, 2.2f);
    int bent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tracker.Stop();
        tracker.Start();
        tracker.ProcessFrame(frames[0]);
        state.ResumeTiming();
        for (int f = 1; f <= Frames; ++f) {
            tracker.ProcessFrame(frames[f]);
            bent += Lib().book[5]->Pose().bend.Flat() ? 0 : 1;
        }
    }
    state.counters["bent"] =
        benchmark::Counter(bent / double(Frames), benchmark::Counter::kAvgIterations);
    tracker.SetCameraIntrinsics({});
}
BENCHMARK(BM_CurledPageSurveyed)->Unit(benchmark::kMillisecond);

// rows: only the rows whose label holds this text (all when empty).
void CameraTable(device::ImageTracker& tracker, const std::string& rows = {}) {
    std::printf("\nPhoto table (synthetic camera: paper, lens, noise, sharpening, JPEG; every page "
                "twice per row; found: the right page(s) within 2 frames; first: in the first "
                "frame; <= 5 px: found with every corner that close, at 640 wide)\n");
    std::printf("  %-20s %9s %6s %6s %9s  %-27s %s\n", "condition", "found", "", "first", "<= 5 px",
                "corner error med/p95/max", "wrong");
    for (size_t k = 0; k < std::size(CameraRows); ++k) {
        const CameraRow& row = CameraRows[k];
        if (std::string(row.label).find(rows) == std::string::npos) {
            continue;
        }
        device::CameraOptions options;
        options.bookFolder = std::string(PB_SOURCE_DIR) + "/assets/book";
        options.width = row.width;
        options.height = row.height;
        options.seed = 11 + k;
        auto camera = std::move(device::SyntheticCamera::Open(options)).Value();
        tracker.SetCameraIntrinsics(device::CameraIntrinsics::FromFieldOfView(
            row.width, row.height, options.horizontalFieldOfView));
        const float tolerance = 5.0f * row.width / 640;
        cv::Mat rgb(row.height, row.width, CV_8UC3), gray;
        Tally t;
        int close5 = 0; // found with corners within the tolerance
        const int pages = static_cast<int>(Lib().pages.size());
        for (int n = 0; n < 2 * pages; ++n) {
            cv::RNG rng(static_cast<uint64_t>(k * 1000 + n + 7));
            device::SyntheticControls& c = camera->Controls();
            PhotoLike(c, rng);
            row.set(c, rng, camera->Lens().fy);
            c.page = camera->PageIndex(Lib().pages[n % pages].name);
            if (row.facing) {
                c.facingPage = camera->PageIndex(Lib().pages[(n + 7) % pages].name);
            }
            tracker.Stop();
            tracker.Start();
            std::vector<std::pair<device::ImageTarget*, std::array<cv::Point2f, 4>>> shown;
            int frames = 0;
            auto allTracked = [&] {
                return !shown.empty() && std::all_of(shown.begin(), shown.end(),
                                                     [](auto& s) { return s.first->IsTracked(); });
            };
            while (frames < 2 && (frames == 0 || !allTracked())) {
                camera->Render(frames / 30.0, rgb);
                cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
                tracker.ProcessFrame(gray);
                ++frames;
                shown.clear();
                shown.emplace_back(Lib().book[n % pages].get(), camera->Truth().corners);
                if (row.facing && camera->Truth().facing.shown) {
                    shown.emplace_back(Lib().book[(n + 7) % pages].get(),
                                       camera->Truth().facing.corners);
                }
            }
            const int found = frames;
            for (int f = 0; f < row.settle && allTracked(); ++f) {
                camera->Render((found + f) / 30.0, rgb);
                cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
                tracker.ProcessFrame(gray);
                shown.front().second = camera->Truth().corners;
            }
            for (auto& other : Lib().book) {
                const bool expected = std::any_of(shown.begin(), shown.end(),
                                                  [&](auto& s) { return s.first == other.get(); });
                t.wrong += !expected && other->IsTracked() ? 1 : 0;
            }
            ++t.shown;
            bool all = true, close = true;
            for (auto& [target, corners] : shown) {
                if (!target->IsTracked()) {
                    all = false;
                    continue;
                }
                const float e = pbtest::CornerError(target->Pose().corners, corners);
                t.errors.push_back(e);
                close = close && e <= tolerance;
            }
            if (all) {
                ++t.found;
                t.foundFirst += frames == 1 ? 1 : 0;
                close5 += close ? 1 : 0;
            }
        }
        std::sort(t.errors.begin(), t.errors.end());
        auto at = [&](size_t i) { return t.errors.empty() ? 0.0f : t.errors[i]; };
        std::printf("  %-20s %4d/%-4d %5.1f%% %6d %8.1f%%  %5.2f / %5.2f / %6.2f px  %5d\n",
                    row.label, t.found, t.shown, 100.0 * t.found / t.shown, t.foundFirst,
                    100.0 * close5 / t.shown, at(t.errors.size() / 2),
                    at(t.errors.size() * 95 / 100), at(t.errors.size() - 1), t.wrong);
    }
    tracker.SetCameraIntrinsics({});
}

void PrintAccuracy() {
    device::ImageTracker tracker;
    AttachBook(tracker, false);
    std::printf("Accuracy, 37 targets attached\n");
    CameraTable(tracker);
    PoseTable(tracker);
    LostFrames(tracker);
    FalseFounds(tracker);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // PB_TRACKER_ROWS=text: only the photo table's rows whose condition holds the text, and no
    // timings (a quick look while tuning).
    const char* rows = std::getenv("PB_TRACKER_ROWS");
    if (rows != nullptr) {
        Lib();
        cv::setNumThreads(1);
        device::ImageTracker tracker;
        AttachBook(tracker, false);
        CameraTable(tracker, rows);
        return 0;
    }
    Generated(); // compiles the generated targets on every core
    cv::setNumThreads(1);
    if (const char* a = std::getenv("PB_TRACKER_ACCURACY"); a == nullptr || std::string(a) != "0") {
        PrintAccuracy();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
