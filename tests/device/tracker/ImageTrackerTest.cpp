// The recogniser and tracker on synthetic camera pictures of the bundled book.
#include "tests/device/tracker/SyntheticView.hpp"

#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"

#include "engine/base/PlatformLog.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Page {
    std::string name;
    std::string pack;
};

std::vector<Page> BookPages() {
    std::vector<Page> pages{{"ARmerker0", "pack1"}, {"game_sound", "pack1"}};
    for (int i = 1; i <= 17; ++i) {
        pages.push_back({cv::format("marker%03d", i), "pack1"});
    }
    for (int i = 1; i <= 18; ++i) {
        pages.push_back({cv::format("Brightmoor_markers_%02d", i), "pack2"});
    }
    return pages;
}

// All 37 bundled targets attached to one tracker, loaded once for the whole suite.
class BookTracker : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tracker = new device::ImageTracker();
        for (const Page& p : BookPages()) {
            auto t = std::make_unique<device::ImageTarget>();
            t->SetDataSource(device::TargetPathKind::StreamingAssets,
                             p.pack + "/" + p.name + ".etd");
            tracker->Attach(*t);
            targets.push_back(std::move(t));
        }
    }
    static void TearDownTestSuite() {
        targets.clear();
        delete tracker;
        tracker = nullptr;
    }
    void SetUp() override {
        tracker->Stop();
        tracker->Start();
    }

    static const cv::Mat& PagePicture(const std::string& name) {
        static std::map<std::string, cv::Mat> cache;
        cv::Mat& m = cache[name];
        if (m.empty()) {
            for (const Page& p : BookPages()) {
                if (p.name == name) {
                    m = cv::imread(std::string(PB_SOURCE_DIR) + "/assets/book/" + p.pack + "/" +
                                       name + ".png",
                                   cv::IMREAD_GRAYSCALE);
                }
            }
        }
        return m;
    }
    static device::ImageTarget* Target(const std::string& name) {
        for (auto& t : targets) {
            if (t->Name() == name) {
                return t.get();
            }
        }
        return nullptr;
    }
    static std::vector<std::string> Tracked() {
        std::vector<std::string> names;
        for (auto& t : targets) {
            if (t->IsTracked()) {
                names.push_back(t->Name());
            }
        }
        return names;
    }
    static pbtest::View Show(const std::string& name, const pbtest::ViewSpec& spec) {
        device::ImageTarget* t = Target(name);
        return pbtest::RenderView(PagePicture(name), t->Data()->image.size(), spec);
    }

    static inline device::ImageTracker* tracker = nullptr;
    static inline std::vector<std::unique_ptr<device::ImageTarget>> targets;
};

TEST_F(BookTracker, AllBundledTargetsLoad) {
    ASSERT_EQ(targets.size(), 37u);
    for (auto& t : targets) {
        EXPECT_TRUE(t->IsLoaded()) << t->Name();
    }
    EXPECT_EQ(targets[2]->Name(), "marker001");
    EXPECT_EQ(targets[36]->Name(), "Brightmoor_markers_18");
}

struct PoseCase {
    const char* label;
    const char* page;
    pbtest::ViewSpec spec;
};

class PoseTable : public BookTracker, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseTable, FoundWithinTwoFramesWithCornersWithinFivePixels) {
    const PoseCase& c = GetParam();
    pbtest::View view = Show(c.page, c.spec);
    int frames = 0;
    while (frames < 2 && !Target(c.page)->IsTracked()) {
        tracker->ProcessFrame(view.gray);
        ++frames;
    }
    ASSERT_TRUE(Target(c.page)->IsTracked()) << c.label;
    EXPECT_EQ(Tracked(), std::vector<std::string>{c.page});
    EXPECT_LT(pbtest::CornerError(Target(c.page)->Pose().corners, view.corners), 5.0f) << c.label;
}

pbtest::ViewSpec Spec(float fill, float roll, float tilt, float axis, float blur, float light,
                      float noise, float cover, uint32_t seed) {
    pbtest::ViewSpec s;
    s.fill = fill;
    s.roll = roll;
    s.tilt = tilt;
    s.tiltAxis = axis;
    s.blur = blur;
    s.light = light;
    s.noise = noise;
    s.cover = cover;
    s.seed = seed;
    return s;
}

const PoseCase PoseCases[] = {
    {"face-on", "marker001", Spec(0.4f, 0, 0, 0, 0, 1, 2, 0, 1)},
    {"small", "marker007", Spec(0.15f, 10, 0, 0, 0, 1, 2, 0, 2)},
    {"filling", "Brightmoor_markers_05", Spec(0.95f, 0, 0, 0, 0, 1, 2, 0, 3)},
    {"rolled 90", "game_sound", Spec(0.35f, 90, 0, 0, 0, 1, 2, 0, 4)},
    {"rolled 180", "marker012", Spec(0.35f, 180, 0, 0, 0, 1, 2, 0, 5)},
    {"rolled 235", "Brightmoor_markers_11", Spec(0.3f, 235, 10, 30, 0, 1, 2, 0, 6)},
    {"tilted 45", "marker003", Spec(0.3f, 0, 45, 0, 0, 1, 2, 0, 7)},
    {"tilted 60 about x", "ARmerker0", Spec(0.3f, 0, 60, 0, 0, 1, 2, 0, 8)},
    {"tilted 60 about y", "Brightmoor_markers_18", Spec(0.3f, 20, 60, 90, 0, 1, 2, 0, 9)},
    {"motion blur", "marker009", Spec(0.35f, 15, 10, 0, 7, 1, 2, 0, 10)},
    {"dim", "Brightmoor_markers_02", Spec(0.35f, 0, 15, 45, 0, 0.3f, 3, 0, 11)},
    {"covered 30%", "marker016", Spec(0.4f, 5, 0, 0, 0, 1, 2, 0.3f, 12)},
    {"everything", "marker014", Spec(0.3f, 120, 40, 60, 5, 0.5f, 3, 0.2f, 13)},
};

INSTANTIATE_TEST_SUITE_P(Views, PoseTable, ::testing::ValuesIn(PoseCases));

TEST_F(BookTracker, FramesWithoutTheBookShowNothing) {
    for (uint32_t seed = 100; seed < 130; ++seed) {
        cv::Mat clutter = pbtest::Clutter({640, 480}, seed);
        tracker->ProcessFrame(clutter);
        ASSERT_TRUE(Tracked().empty()) << seed;
    }
}

TEST_F(BookTracker, EveryPageIsTakenForItselfOnly) {
    uint32_t seed = 200;
    for (const Page& p : BookPages()) {
        tracker->Stop();
        tracker->Start();
        pbtest::View view = Show(p.name, Spec(0.3f, float(seed * 37 % 360), 20,
                                              float(seed * 53 % 180), 0, 1, 2, 0, seed));
        ++seed;
        tracker->ProcessFrame(view.gray);
        tracker->ProcessFrame(view.gray);
        EXPECT_EQ(Tracked(), std::vector<std::string>{p.name});
    }
}

} // namespace
