// The recogniser and tracker on synthetic camera pictures of the bundled book.
#include "tests/device/tracker/BookTargets.hpp"
#include "tests/device/tracker/CaseName.hpp"
#include "tests/device/tracker/SyntheticView.hpp"

#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"
#include "device/tracker/TargetCompiler.hpp"

#include "engine/base/PlatformLog.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using pbtest::BookPage;
using pbtest::BookPages;

// All 37 bundled targets attached to one tracker, loaded once for the whole suite.
class BookTracker : public ::testing::Test {
  protected:
    // GoogleTest runs this before the first test of a suite. PoseTable derives from this fixture
    // but counts as a suite of its own, so the targets are loaded again for it, into the same
    // static members.
    static void SetUpTestSuite() {
        book = new pbtest::AttachedBook();
        tracker = &book->tracker;
    }
    static void TearDownTestSuite() {
        delete book;
        book = nullptr;
        // The tracker is a member of the book just deleted, so its pointer has to go with it.
        tracker = nullptr;
    }
    // The tests of a suite share one tracker, and some of them stop it or leave a page tracked.
    // They also feed frames without calling Start themselves, so they rely on this call.
    void SetUp() override { book->Restart(); }

    static const cv::Mat& PagePicture(const std::string& name) {
        static std::map<std::string, cv::Mat> cache;
        // operator[] puts an empty picture under a new name, and the loop below fills it from the
        // file. References into a std::map survive later insertions, so a returned picture stays
        // valid while others load. A name that no page has yields an empty picture and is searched
        // for again on the next call.
        cv::Mat& m = cache[name];
        if (m.empty()) {
            for (const BookPage& p : BookPages()) {
                if (p.name == name) {
                    m = cv::imread(p.PicturePath(), cv::IMREAD_GRAYSCALE);
                }
            }
        }
        return m;
    }
    static device::ImageTarget* Target(const std::string& name) { return book->Target(name); }
    static std::vector<std::string> Tracked() { return book->Tracked(); }
    static pbtest::View Show(const std::string& name, const pbtest::ViewSpec& shot) {
        device::ImageTarget* t = Target(name);
        // The picture file may have another resolution than the target, so the target's own
        // reference size goes along, and the true homography and corners are worked out from it.
        // Data() is dereferenced here: the target must be loaded.
        return pbtest::RenderView(PagePicture(name), t->Data()->size, shot);
    }

    static inline pbtest::AttachedBook* book = nullptr;
    static inline device::ImageTracker* tracker = nullptr;
};

TEST_F(BookTracker, AllBundledTargetsLoad) {
    const auto& targets = book->targets;
    // An ASSERT, because indexes 2 and 36 are read below. Index 36 is the last of the 37, so the
    // two names also pin the order of the list.
    ASSERT_EQ(targets.size(), 37u);
    for (auto& t : targets) {
        EXPECT_TRUE(t->IsLoaded()) << t->Name();
    }
    EXPECT_EQ(targets[2]->Name(), "marker001");
    EXPECT_EQ(targets[36]->Name(), "Brightmoor_markers_18");
}

struct PoseCase {
    const char* label;
    // Looked up both as a target and as a page picture, so the name has to exist in both lists.
    const char* page;
    pbtest::ViewSpec shot;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << c.label << " on " << c.page;
}

class PoseTable : public BookTracker, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseTable, FoundWithinTwoFramesWithCornersWithinFivePixels) {
    const PoseCase& c = GetParam();
    pbtest::View view = Show(c.page, c.shot);
    int frames = 0;
    // The same picture is shown at most twice, and the loop ends as soon as the page is tracked,
    // so the corners below come from the frame that found it.
    while (frames < 2 && !Target(c.page)->IsTracked()) {
        tracker->ProcessFrame(view.gray);
        ++frames;
    }
    ASSERT_TRUE(Target(c.page)->IsTracked()) << c.label;
    // Comparing the whole list also fails the case if a second page is reported beside the right
    // one.
    EXPECT_EQ(Tracked(), std::vector<std::string>{c.page});
    // CornerError gives the largest of the four corner distances, so the limit holds for the worst
    // corner and not for an average.
    EXPECT_LT(pbtest::CornerError(Target(c.page)->Pose().corners, view.corners), 5.0f) << c.label;
}

// Takes the fields of ViewSpec in their order of declaration but leaves out shiftX and shiftY,
// which keep 0: the page is centred unless a test shifts it afterwards.
pbtest::ViewSpec Framing(float fill, float roll, float tilt, float axis, float blur, float light,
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

// CaseName turns each character of a label that is no letter or digit into an underscore, so
// "covered 30%" becomes covered_30_. GoogleTest needs unique names, so labels must still differ
// after that. The numbers are fill, roll, tilt, axis, blur, light, noise, cover and seed.
const PoseCase PoseCases[] = {
    {"face-on", "marker001", Framing(0.4f, 0, 0, 0, 0, 1, 2, 0, 1)},
    {"small", "marker007", Framing(0.15f, 10, 0, 0, 0, 1, 2, 0, 2)},
    {"filling", "Brightmoor_markers_05", Framing(0.95f, 0, 0, 0, 0, 1, 2, 0, 3)},
    {"rolled 90", "game_sound", Framing(0.35f, 90, 0, 0, 0, 1, 2, 0, 4)},
    {"rolled 180", "marker012", Framing(0.35f, 180, 0, 0, 0, 1, 2, 0, 5)},
    {"rolled 235", "Brightmoor_markers_11", Framing(0.3f, 235, 10, 30, 0, 1, 2, 0, 6)},
    {"tilted 45", "marker003", Framing(0.3f, 0, 45, 0, 0, 1, 2, 0, 7)},
    {"tilted 60 about x", "ARmerker0", Framing(0.3f, 0, 60, 0, 0, 1, 2, 0, 8)},
    {"tilted 60 about y", "Brightmoor_markers_18", Framing(0.3f, 20, 60, 90, 0, 1, 2, 0, 9)},
    {"motion blur", "marker009", Framing(0.35f, 15, 10, 0, 7, 1, 2, 0, 10)},
    {"dim", "Brightmoor_markers_02", Framing(0.35f, 0, 15, 45, 0, 0.3f, 3, 0, 11)},
    {"covered 30%", "marker016", Framing(0.4f, 5, 0, 0, 0, 1, 2, 0.3f, 12)},
    {"everything", "marker014", Framing(0.3f, 120, 40, 60, 5, 0.5f, 3, 0.2f, 13)},
};

INSTANTIATE_TEST_SUITE_P(Views, PoseTable, ::testing::ValuesIn(PoseCases),
                         pbtest::CaseName<PoseCase>);

TEST_F(BookTracker, FramesWithoutTheBookShowNothing) {
    for (uint32_t seed = 100; seed < 130; ++seed) {
        // The same generator draws the background behind the pages in RenderView, so this is what
        // the tracker sees around a page, with the page left out.
        cv::Mat clutter = pbtest::Clutter({640, 480}, seed);
        tracker->ProcessFrame(clutter);
        ASSERT_TRUE(Tracked().empty()) << seed;
    }
}

TEST_F(BookTracker, EveryPageIsTakenForItselfOnly) {
    uint32_t seed = 200;
    for (const BookPage& p : BookPages()) {
        // Stopping drops the page of the previous round; otherwise it could still be tracked and
        // appear in the list compared below.
        tracker->Stop();
        tracker->Start();
        // The seed spreads the views over roll and tilt axis without randomness: seed 200 gives a
        // roll of 7400 % 360 = 200 degrees and an axis of 10600 % 180 = 160, seed 201 gives 237
        // and 33.
        pbtest::View view = Show(p.name, Framing(0.3f, float(seed * 37 % 360), 20,
                                                 float(seed * 53 % 180), 0, 1, 2, 0, seed));
        ++seed;
        tracker->ProcessFrame(view.gray);
        tracker->ProcessFrame(view.gray);
        EXPECT_EQ(Tracked(), std::vector<std::string>{p.name});
    }
}

TEST_F(BookTracker, FollowsAMovingPageThenLosesItWithinFiveFramesOfACut) {
    device::ImageTarget& target = *Target("marker011");
    int found = 0, lost = 0;
    engine::Connection f = target.onFound.Connect([&](device::ImageTarget&) { ++found; });
    engine::Connection l = target.onLost.Connect([&](device::ImageTarget&) { ++lost; });
    pbtest::ViewSpec s = Framing(0.3f, 20, 25, 30, 0, 1, 2, 0, 40);
    for (int i = 0; i < 12; ++i) {
        // Over the 12 frames the page moves from -0.1 to 0.12 of the picture width while it rolls
        // from 20 to 42 degrees. It must be tracked from the very first frame.
        s.shiftX = -0.1f + 0.02f * i;
        s.roll = 20.0f + 2.0f * i;
        s.seed = 40 + i;
        pbtest::View view = Show("marker011", s);
        tracker->ProcessFrame(view.gray);
        ASSERT_TRUE(target.IsTracked()) << i;
        EXPECT_LT(pbtest::CornerError(target.Pose().corners, view.corners), 5.0f) << i;
    }
    int frames = 0;
    // The cap of 10 lies above the allowed 5, so a page that is never lost fails the checks below
    // instead of looping forever. If the third clutter picture loses the page, frames is 3.
    while (target.IsTracked() && frames < 10) {
        tracker->ProcessFrame(pbtest::Clutter({640, 480}, 70 + frames));
        ++frames;
    }
    EXPECT_FALSE(target.IsTracked());
    EXPECT_LE(frames, 5);
    // One notification for the whole run: staying tracked from frame to frame must not report the
    // page as found again.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(lost, 1);
}

TEST_F(BookTracker, LosesAPageThatSlidesOutOfView) {
    device::ImageTarget& target = *Target("Brightmoor_markers_09");
    pbtest::ViewSpec s = Framing(0.3f, 0, 10, 0, 0, 1, 2, 0, 50);
    int frames = 0;
    for (; frames < 20; ++frames) {
        s.shiftX = 0.1f * frames;
        tracker->ProcessFrame(Show("Brightmoor_markers_09", s).gray);
        if (frames == 0) {
            // Without this check a page that was never found would leave the loop at frame 0 and
            // pass the limit below.
            ASSERT_TRUE(target.IsTracked());
        }
        if (!target.IsTracked()) {
            break;
        }
    }
    // At 10% a frame the page is wholly outside by the 10th frame.
    EXPECT_LE(frames, 10);
}

TEST_F(BookTracker, PoseFollowsTheCameraGeometry) {
    device::ImageTarget& target = *Target("marker002");
    tracker->ProcessFrame(Show("marker002", Framing(0.3f, 0, 0, 0, 0, 1, 2, 0, 60)).gray);
    ASSERT_TRUE(target.IsTracked());
    const device::TargetPose face = target.Pose();
    EXPECT_NEAR(face.position.x, 0, 0.02f);
    EXPECT_NEAR(face.position.y, 0, 0.02f);
    EXPECT_GT(face.position.z, 1.0f);
    EXPECT_LT(engine::Quat::Angle(face.rotation, engine::Quat::Identity()), 2.0f);

    // Drops the tracked page, so the second pose comes from finding it afresh and not from
    // following a jump between two unrelated views.
    tracker->Stop();
    tracker->Start();
    // Tilted 30 degrees about the page's horizontal axis, shifted right of the centre.
    pbtest::ViewSpec s = Framing(0.3f, 0, 30, 0, 0, 1, 2, 0, 61);
    s.shiftX = 0.15f;
    tracker->ProcessFrame(Show("marker002", s).gray);
    ASSERT_TRUE(target.IsTracked());
    const device::TargetPose tilted = target.Pose();
    // The angle is in degrees and has no sign or axis, so the check on the x axis below is needed
    // to tell which way the page turned.
    EXPECT_NEAR(engine::Quat::Angle(tilted.rotation, engine::Quat::Identity()), 30.0f, 1.5f);
    EXPECT_GT(tilted.position.x, 0.05f);
    // The page's x axis stays along the camera's x axis under a tilt about it.
    engine::Vec3 x = tilted.rotation * engine::Vec3{1, 0, 0};
    // A turn about x leaves the x axis where it is. The same 30 degrees about the y axis would
    // give cos 30 = 0.87 and fail.
    EXPECT_NEAR(x.x, 1.0f, 0.01f);
}

TEST_F(BookTracker, ListenersMayChangeTrackerAndListsDuringNotification) {
    device::ImageTarget& a = *Target("marker004");
    std::vector<std::string> calls;
    // Declared before the first listener, which captures both by reference and changes them while
    // it is being called.
    engine::Connection second, added;
    engine::Connection first = a.onFound.Connect([&](device::ImageTarget& t) {
        calls.push_back("first " + t.Name());
        second.Disconnect(); // removed before its turn: not called
        added = t.onFound.Connect([&](device::ImageTarget&) { calls.push_back("added"); });
    });
    second = a.onFound.Connect([&](device::ImageTarget&) { calls.push_back("second"); });
    engine::Connection lost =
        a.onLost.Connect([&](device::ImageTarget& t) { calls.push_back("lost " + t.Name()); });
    tracker->ProcessFrame(Show("marker004", Framing(0.4f, 0, 0, 0, 0, 1, 2, 0, 80)).gray);
    // "second" was connected but removed before its turn, and "added" joined during the
    // notification, so neither may run in this round.
    EXPECT_EQ(calls, (std::vector<std::string>{"first marker004"}));
    calls.clear();
    // Stopping loses the page, with its notification, and starts nothing else.
    tracker->Stop();
    // Read straight after Stop: the lost notification has to arrive before that call returns.
    EXPECT_EQ(calls, (std::vector<std::string>{"lost marker004"}));
    EXPECT_FALSE(a.IsTracked());
    // The targets outlive this test, while the listeners write into its local variables. Removing
    // them also keeps the second half free of their entries.
    first.Disconnect();
    lost.Disconnect();
    added.Disconnect();

    // A found listener that detaches the page and stops the tracker.
    tracker->Start();
    calls.clear();
    engine::Connection detach = a.onFound.Connect([&](device::ImageTarget& t) {
        calls.push_back("found");
        tracker->Detach(t);
        tracker->Stop();
    });
    tracker->ProcessFrame(Show("marker004", Framing(0.4f, 0, 0, 0, 0, 1, 2, 0, 81)).gray);
    EXPECT_EQ(calls.front(), "found");
    EXPECT_FALSE(a.IsTracked());
    EXPECT_FALSE(tracker->IsAttached(a));
    detach.Disconnect();
    // The tracker is shared with the tests that follow, so the page goes back. The count of 37
    // shows that it was neither lost nor attached twice.
    tracker->Attach(a);
    EXPECT_TRUE(tracker->IsAttached(a));
    EXPECT_EQ(tracker->AttachedCount(), 37);
}

TEST(ImageTracker, ATargetAttachedBeforeItsDataSourceLoadsWhenItGetsOne) {
    // Created first so that it captures what attaching logs: a target without a data source is not
    // loaded yet, and that must not be reported as a failure.
    engine::LogCapture log;
    device::ImageTracker tracker;
    device::ImageTarget target;
    tracker.Attach(target);
    EXPECT_FALSE(target.IsLoaded());
    EXPECT_FALSE(log.Contains("not loaded"));
    target.SetDataSource(device::TargetPathKind::StreamingAssets,
                         "pack2/Brightmoor_markers_18.etd");
    EXPECT_TRUE(target.IsLoaded());
    EXPECT_EQ(target.Name(), "Brightmoor_markers_18");
}

TEST(ImageTracker, FindsATargetGivenInMemoryAndForgetsADestroyedOne) {
    device::ImageTracker tracker;
    auto target = std::make_unique<device::ImageTarget>();
    // A seed always draws the same page, so the picture rendered below shows exactly what was
    // compiled here. Its default size of 480 x 680 matches the reference size passed to
    // RenderView.
    target->SetData(device::CompileTarget(pbtest::TestPage(21), "loose"));
    tracker.Attach(*target);
    tracker.Start();
    pbtest::View view = pbtest::RenderView(pbtest::TestPage(21), {480, 680},
                                           Framing(0.3f, 200, 35, 70, 3, 0.6f, 3, 0.1f, 9));
    tracker.ProcessFrame(view.gray);
    ASSERT_TRUE(target->IsTracked());
    EXPECT_EQ(target->Name(), "loose");
    EXPECT_LT(pbtest::CornerError(target->Pose().corners, view.corners), 5.0f);
    // Destroyed while attached and tracked. The tracker has to forget it by itself, or the next
    // frame would reach a target that no longer exists.
    target.reset();
    EXPECT_EQ(tracker.AttachedCount(), 0);
    tracker.ProcessFrame(view.gray);

    // Frames of another size and colour frames are taken too.
    engine::Texture rgb(320, 240, engine::PixelFormat::RGB24);
    tracker.ProcessFrame(rgb);
}

} // namespace
