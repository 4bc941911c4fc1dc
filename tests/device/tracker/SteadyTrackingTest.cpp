// Frame sequences from the synthetic camera filming the book: a page once found stays tracked
// through a passing hand, flickering light and a burst of blur, is lost within a few frames once
// it has really gone, and its corners keep still on a still page.
#include "tests/device/tracker/BookTargets.hpp"
#include "tests/device/tracker/CaseName.hpp"
#include "tests/device/tracker/PhotoControls.hpp"
#include "tests/device/tracker/SyntheticView.hpp"

#include "device/camera/SyntheticCamera.hpp"
#include "device/tracker/ImageTracker.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// Seconds of camera time per rendered frame; 150 frames make 2.5 seconds.
constexpr double FrameTime = 1.0 / 60;

// Book, tracker and camera are shared by a whole suite, while the clock and the picture buffers
// belong to the fixture object, which GoogleTest creates anew for each test. Time therefore starts
// at 0 in every test.
class SteadyTracking : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        book = new pbtest::AttachedBook();
        tracker = &book->tracker;
        device::CameraOptions options;
        options.bookFolder = std::string(PB_SOURCE_DIR) + "/assets/book";
        options.seed = 5;
        // Value() hands out a unique_ptr; release() passes the ownership on to the static pointer,
        // which TearDownTestSuite deletes.
        camera = std::move(device::SyntheticCamera::Open(options)).Value().release();
    }
    static void TearDownTestSuite() {
        delete book;
        delete camera;
    }
    // Tests change the shared camera's controls at will, so they go back to their defaults here,
    // and no bend, cover or page carries over into the next test.
    void SetUp() override {
        book->Restart();
        camera->Controls() = {};
    }

    device::ImageTarget& Target(const std::string& name) { return *book->Target(name); }

    // Shows the page and runs frames until it is tracked; false if it is not found in 5 frames.
    bool Lock(const std::string& page) {
        // Replaces the page and leaves the other controls alone, so distance, tilt or bend have to
        // be set before the call. Assigning a whole set of controls afterwards would lose the
        // page.
        camera->Controls().page = camera->PageIndex(page);
        for (int i = 0; i < 5; ++i) {
            Frame();
            if (Target(page).IsTracked()) {
                return true;
            }
        }
        return false;
    }

    // One step of the film: the clock advances, the camera renders the picture for that time, and
    // the tracker gets it in gray. The camera's truth then belongs to the very picture the tracker
    // has just seen.
    void Frame() {
        time += FrameTime;
        camera->Render(time, rgb);
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        tracker->ProcessFrame(gray);
    }

    // The largest distance of the four corners from the truth of the last rendered frame:
    // distances of 0.5, 1, 2.5 and 0.8 pixels give 2.5. Call it after a frame and before the
    // camera renders another one. It covers the main page, not the facing one.
    float CornerError(const device::ImageTarget& t) const {
        float e = 0;
        for (int i = 0; i < 4; ++i) {
            e = std::max(
                e, static_cast<float>(cv::norm(t.Pose().corners[i] - camera->Truth().corners[i])));
        }
        return e;
    }

    // Runs `frames` frames with `change(i)` applied before each; counts lost notifications and
    // frames in which the page was not tracked.
    struct Run {
        // The two counts differ: a page lost in frame 10 and found again in frame 13 gives one
        // notification but three untracked frames.
        int lost = 0, untracked = 0;
        float worstError = 0;
    };
    Run Sequence(const std::string& page, int frames, const std::function<void(int)>& change) {
        Run run;
        // Declared after the run it writes to, so it is destroyed first when the function returns.
        engine::Connection c =
            Target(page).onLost.Connect([&run](device::ImageTarget&) { ++run.lost; });
        for (int i = 0; i < frames; ++i) {
            change(i);
            Frame();
            run.untracked += Target(page).IsTracked() ? 0 : 1;
        }
        return run;
    }

    static inline pbtest::AttachedBook* book = nullptr;
    static inline device::ImageTracker* tracker = nullptr;
    static inline device::SyntheticCamera* camera = nullptr;
    double time = 0;
    // Rows come before columns: a picture 640 wide and 480 high. The gray picture gets its size
    // from cvtColor.
    cv::Mat rgb{480, 640, CV_8UC3}, gray;
};

// The common starting point of most tests. It returns a complete set of controls with the page at
// its default, so the page is chosen after assigning it, usually by Lock.
device::SyntheticControls HandHeld(float distance = 2.2f) {
    device::SyntheticControls c;
    c.distance = distance;
    c.tilt = 15;
    c.rotation = 5;
    c.sway = 1.5f;
    return c;
}

struct Disturbance {
    const char* label;
    const char* page;
    int frames;
    // Gets the calm controls and the frame number, counted from 0, and changes what the
    // disturbance needs.
    std::function<void(device::SyntheticControls&, int)> apply;
};

class Disturbances : public SteadyTracking, public ::testing::WithParamInterface<Disturbance> {};

TEST_P(Disturbances, LeaveATrackedPageTracked) {
    const Disturbance& d = GetParam();
    camera->Controls() = HandHeld();
    ASSERT_TRUE(Lock(d.page));
    // Ten undisturbed frames let the tracking settle, so the disturbance meets a page that is
    // being followed and not one just found.
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    // A copy taken after Lock, so it includes the page.
    const device::SyntheticControls calm = camera->Controls();
    Run run = Sequence(d.page, d.frames, [&](int i) {
        // Each frame starts from the calm controls again. Otherwise disturbances that add to a
        // value, such as the shake, would pile up from frame to frame.
        camera->Controls() = calm;
        d.apply(camera->Controls(), i);
    });
    EXPECT_EQ(run.lost, 0) << d.label;
    EXPECT_EQ(run.untracked, 0) << d.label;
    // Once the disturbance is over the corners are back on the page.
    camera->Controls() = calm;
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    ASSERT_TRUE(Target(d.page).IsTracked());
    EXPECT_LT(CornerError(Target(d.page)), 3.0f) << d.label;
}

// In the first case frame 10 gives 0.4 * min(1, 0.5, 2.5) = 0.2, half of the full cover. The flash
// lasts for frames 4 to 6 of its 12. The labels also serve as test names, so they must stay
// distinct once CaseName has replaced spaces and signs.
const Disturbance DisturbanceCases[] = {
    {"hand sweeping over 40%", "marker005", 60,
     [](device::SyntheticControls& c, int i) {
         // In over 20 frames, held for 20, out over 20.
         c.cover = 0.4f * std::min({1.0f, i / 20.0f, (60 - i) / 20.0f});
     }},
    {"hand from the right, fast", "Brightmoor_markers_03", 24,
     [](device::SyntheticControls& c, int i) {
         // Rises by 0.035 a frame to 0.42 at frame 12, then falls to 0.035 at frame 23.
         c.cover = i < 12 ? 0.035f * i : 0.035f * (24 - i);
     }},
    {"light flicker", "marker012", 40,
     [](device::SyntheticControls& c, int i) {
         const float levels[] = {1.0f, 0.45f, 1.3f, 0.6f, 0.8f, 0.35f, 1.2f};
         // Each level lasts two frames, so the seven repeat after 14: frame 10 takes index 5, the
         // darkest at 0.35.
         c.light = levels[(i / 2) % 7];
     }},
    {"light dropping for good", "game_sound", 30,
     [](device::SyntheticControls& c, int) { c.light = 0.4f; }},
    {"half a second of 10 px motion blur", "Brightmoor_markers_14", 30,
     [](device::SyntheticControls& c, int i) {
         c.motionBlur = 10;
         // The direction turns by 7 degrees a frame and wraps at 180, since a streak looks the
         // same both ways: frame 25 has 175, frame 26 has 2.
         c.motionAngle = float(i * 7 % 180);
     }},
    {"half a second of defocus", "marker016", 30,
     [](device::SyntheticControls& c, int) { c.blur = 4; }},
    {"camera flash", "Brightmoor_markers_10", 12,
     [](device::SyntheticControls& c, int i) { c.light = i >= 4 && i < 7 ? 2.6f : 1.0f; }},
    {"a shake with 12 px blur", "marker002", 30,
     [](device::SyntheticControls& c, int i) {
         c.motionBlur = 12;
         c.motionAngle = float(i * 23 % 180);
         // A triangle wave: over six frames the factor runs 0, 1, 2, 3, 2, 1, so the page swings
         // by up to 0.012 and back. The rotation below climbs from 0 to 3 degrees and jumps back
         // every fourth frame.
         c.offsetX += 0.004f * float(i % 6 < 3 ? i % 3 : 3 - i % 3);
         c.rotation += float(i % 4);
     }},
};

void PrintTo(const Disturbance& d, std::ostream* os) {
    *os << d.label;
}

INSTANTIATE_TEST_SUITE_P(Sequences, Disturbances, ::testing::ValuesIn(DisturbanceCases),
                         pbtest::CaseName<Disturbance>);

struct Departure {
    const char* label;
    // Applied once, after which the page stays gone, unlike a disturbance, which is applied anew
    // for each frame.
    std::function<void(device::SyntheticControls&)> apply;
};

TEST_F(SteadyTracking, APageThatHasGoneIsLostWithinFiveFrames) {
    // The index in "another page" must not be that of marker009, or the page would never leave. A
    // cover of 1.2 reaches beyond the whole page.
    const Departure departures[] = {
        {"book put away", [](device::SyntheticControls& c) { c.bookVisible = false; }},
        {"camera turned away", [](device::SyntheticControls& c) { c.offsetX = 3; }},
        {"another page", [](device::SyntheticControls& c) { c.page = 20; }},
        {"hand over all of it", [](device::SyntheticControls& c) { c.cover = 1.2f; }},
    };
    for (const Departure& d : departures) {
        // SetUp runs once for the test and not for each departure, so tracker and controls are
        // reset here.
        book->Restart();
        camera->Controls() = HandHeld();
        ASSERT_TRUE(Lock("marker009")) << d.label;
        for (int i = 0; i < 10; ++i) {
            Frame();
        }
        d.apply(camera->Controls());
        int frames = 0;
        // Counts the frames until the loss. The cap of 20 ends the loop for a page that is never
        // lost, and the limit of 5 then fails.
        while (Target("marker009").IsTracked() && frames < 20) {
            Frame();
            ++frames;
        }
        EXPECT_LE(frames, 5) << d.label;
    }
}

TEST_F(SteadyTracking, CornersOfAStillPageKeepStill) {
    device::SyntheticControls& c = camera->Controls();
    c.distance = 2.0f;
    c.tilt = 20;
    c.rotation = 8;
    ASSERT_TRUE(Lock("Brightmoor_markers_07"));
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    std::vector<std::array<cv::Point2f, 4>> seen;
    for (int i = 0; i < 90; ++i) {
        Frame();
        ASSERT_TRUE(Target("Brightmoor_markers_07").IsTracked());
        seen.push_back(Target("Brightmoor_markers_07").Pose().corners);
    }
    // Jitter is measured from each corner's own mean, so a constant offset from the truth does not
    // count here; the error limit below covers that. With 4 corners over 90 frames, 360 squared
    // distances are averaged, and an RMS of 0.3 allows a sum of 32.4.
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        cv::Point2d mean(0, 0);
        for (const auto& s : seen) {
            mean += cv::Point2d(s[k]);
        }
        mean *= 1.0 / seen.size();
        for (const auto& s : seen) {
            cv::Point2d d = cv::Point2d(s[k]) - mean;
            sum += d.dot(d);
        }
    }
    const double rms = std::sqrt(sum / (4.0 * seen.size()));
    std::printf("still page: corner jitter %.3f px RMS over %zu frames, error %.2f px\n", rms,
                seen.size(), CornerError(Target("Brightmoor_markers_07")));
    EXPECT_LE(rms, 0.3);
    EXPECT_LT(CornerError(Target("Brightmoor_markers_07")), 2.0f);
    EXPECT_TRUE(Target("Brightmoor_markers_07").Pose().bend.Flat()) << "a flat page stays flat";
}

} // namespace

namespace {

// The open book: the left page and its facing page side by side.
device::SyntheticControls OpenBook() {
    device::SyntheticControls c = HandHeld(3.4f);
    c.margin = 0.05f;
    // Moves the main page left of the centre to leave room for the facing page on its right.
    c.offsetX = -0.55f;
    c.sway = 1;
    return c;
}

TEST_F(SteadyTracking, BothPagesOfAnOpenBookAreFollowedAndEachIsLostOnItsOwn) {
    camera->Controls() = OpenBook();
    camera->Controls().page = camera->PageIndex("marker004");
    camera->Controls().facingPage = camera->PageIndex("marker005");
    device::ImageTarget& left = Target("marker004");
    device::ImageTarget& right = Target("marker005");
    int leftLost = 0, rightLost = 0;
    engine::Connection l = left.onLost.Connect([&](device::ImageTarget&) { ++leftLost; });
    engine::Connection r = right.onLost.Connect([&](device::ImageTarget&) { ++rightLost; });
    int frames = 0;
    // Both pages must be tracked at the same time; they need not be found in the same frame.
    while (!(left.IsTracked() && right.IsTracked()) && frames < 5) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(left.IsTracked() && right.IsTracked()) << frames;
    EXPECT_EQ(book->Tracked().size(), 2u);
    // Followed together while the book drifts right; each page keeps its own corners.
    for (int i = 0; i < 30; ++i) {
        // Thirty steps move the book by 0.12, from -0.55 to -0.43.
        camera->Controls().offsetX += 0.004f;
        Frame();
        ASSERT_TRUE(left.IsTracked() && right.IsTracked()) << i;
    }
    EXPECT_LT(CornerError(left), 3.0f);
    float facingError = 0;
    for (int k = 0; k < 4; ++k) {
        // Worked out here because the fixture's CornerError compares with the main page's corners.
        facingError =
            std::max(facingError, static_cast<float>(cv::norm(right.Pose().corners[k] -
                                                              camera->Truth().facing.corners[k])));
    }
    EXPECT_LT(facingError, 3.0f);
    // The right page slides out of the picture; the left one stays in view.
    int outside = -1, i = 0;
    for (; i < 80 && right.IsTracked(); ++i) {
        camera->Controls().offsetX += 0.03f;
        Frame();
        // Remembers the first frame in which nothing of the right page is visible; later frames do
        // not overwrite it.
        if (outside < 0 && camera->Truth().facing.visibleFraction == 0) {
            outside = i;
        }
        // Makes sure the picture still shows enough of the left page, since losing that page would
        // otherwise be no fault of the tracker.
        ASSERT_GT(camera->Truth().visibleFraction, 0.6f) << "the left page stays in view";
    }
    EXPECT_FALSE(right.IsTracked());
    // Stays -1 if the right page is lost while part of it is still visible, which is allowed. The
    // loop raises i once more after the losing frame, so a loss in the very frame of leaving gives
    // a difference of 1.
    if (outside >= 0) {
        EXPECT_LE(i - outside, 5) << "lost within five frames of leaving";
    }
    EXPECT_EQ(rightLost, 1);
    EXPECT_TRUE(left.IsTracked());
    EXPECT_EQ(leftLost, 0);
    EXPECT_LT(CornerError(left), 3.0f);
}

struct BentCase {
    const char* page;
    // The start of the bend is counted from the middle of the page in page widths: 0.16 leaves
    // about 0.34 up to the edge, the outer third.
    float bend, from;
};

TEST_F(SteadyTracking, ABentPageIsFollowedAlongItsBend) {
    const BentCase cases[] = {
        {"ARmerker0", 2.5f, 0.1f},
        {"marker011", 2.0f, 0.0f},
        {"Brightmoor_markers_06", 2.5f, 0.15f},
        {"marker014", -2.0f, 0.1f}, // curling toward the camera
        {"marker005", 1.9f, 0.16f}, // only the outer third bends
    };
    for (const BentCase& c : cases) {
        book->Restart();
        camera->Controls() = HandHeld(2.4f);
        camera->Controls().sway = 0.5f;
        camera->Controls().bend = c.bend;
        camera->Controls().bendFrom = c.from;
        ASSERT_TRUE(Lock(c.page)) << c.page;
        device::ImageTarget& target = Target(c.page);
        // Taken in the frame that found the page, before the later frames fit the bend.
        float flatError = CornerError(target); // a plane cannot follow the bend
        for (int i = 0; i < 12; ++i) {
            Frame();
        }
        ASSERT_TRUE(target.IsTracked()) << c.page;
        // Proves that the case really bends: if a plane came this close to the corners, the limit
        // below would say nothing about following the bend.
        EXPECT_GT(flatError, 8.0f) << c.page;
        EXPECT_LE(CornerError(target), 5.0f) << c.page;
        EXPECT_EQ(target.Pose().bend.side, 1) << c.page;
        // The flat part's corners stay where the plane puts them.
        const cv::Vec3d left = target.Pose().homography * cv::Vec3d(0, 0, 1);
        EXPECT_LT(cv::norm(cv::Point2f(float(left[0] / left[2]), float(left[1] / left[2])) -
                           target.Pose().corners[0]),
                  0.01)
            << c.page;
    }
}

TEST_F(SteadyTracking, ABentPageFollowedForLongKeepsToItsBend) {
    // Two and a half seconds at 60 frames a second: many measurements along the surface.
    camera->Controls() = HandHeld(2.4f);
    camera->Controls().sway = 0.5f;
    camera->Controls().bend = 2.3f;
    camera->Controls().bendFrom = 0.1f;
    ASSERT_TRUE(Lock("marker011"));
    device::ImageTarget& target = Target("marker011");
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        Frame();
        ASSERT_TRUE(target.IsTracked()) << i;
        // The first 12 frames may still be fitting the bend, so their errors do not count, but the
        // page has to be tracked in them too.
        if (i >= 12) {
            worst = std::max(worst, CornerError(target));
        }
    }
    EXPECT_LE(worst, 5.0f);
    EXPECT_EQ(target.Pose().bend.side, 1);
}

struct CurledPhoto {
    const char* page;
    float bend, from, tilt, turn, rotation;
};

TEST_F(SteadyTracking, ACurledPageFilmedAsByAPhoneIsFollowedAlongItsBend) {
    // Paper with a margin and the page's name, a slightly distorting lens, noise, sharpening
    // and JPEG, as a phone films the printed book; the bend starts at the middle or further out.
    const CurledPhoto cases[] = {
        {"Brightmoor_markers_03", 2.1f, 0.17f, 20, -10, 15},
        {"Brightmoor_markers_12", 2.6f, 0.10f, 24, 0, -18},
        {"marker013", 2.4f, 0.08f, 12, -5, 8},
        {"ARmerker0", 1.9f, 0.12f, 18, 8, -5},
        {"marker009", 2.9f, 0.02f, 15, 5, -10},
        {"marker002", 1.6f, 0.15f, 16, -6, 10}, // a mild bend over the outer third
    };
    for (const CurledPhoto& c : cases) {
        book->Restart();
        device::SyntheticControls& k = camera->Controls();
        // Has to come first, because it resets all controls before it sets its own; the distance,
        // angles and bend set below would be lost if it came later.
        pbtest::PhonePhoto(k);
        k.distance = 2.5f;
        k.tilt = c.tilt;
        k.turn = c.turn;
        k.rotation = c.rotation;
        k.bend = c.bend;
        k.bendFrom = c.from;
        ASSERT_TRUE(Lock(c.page)) << c.page;
        device::ImageTarget& target = Target(c.page);
        for (int i = 0; i < 15; ++i) {
            Frame();
        }
        ASSERT_TRUE(target.IsTracked()) << c.page;
        EXPECT_LE(CornerError(target), 5.0f) << c.page;
        EXPECT_EQ(target.Pose().bend.side, 1) << c.page;
    }
}

TEST_F(SteadyTracking, APageStreakedByMotionIsFoundWithItsCornersClose) {
    // page, streak length in pixels, streak direction in degrees
    const std::tuple<const char*, float, float> streaks[] = {
        {"marker009", 12.0f, 15.0f},
        {"marker013", 15.0f, 45.0f},
        {"Brightmoor_markers_16", 11.0f, 75.0f},
        {"ARmerker0", 14.0f, 130.0f},
        {"Brightmoor_markers_08", 13.0f, 170.0f},
        {"marker005", 14.0f, 100.0f},
    };
    // NOTE: a camera and trackers of their own: what the frames show and whether a search looks
    // at the frame halved do not depend on the tests before.
    device::CameraOptions options;
    options.bookFolder = std::string(PB_SOURCE_DIR) + "/assets/book";
    options.seed = 9;
    std::unique_ptr<device::SyntheticCamera> still =
        std::move(device::SyntheticCamera::Open(options)).Value();
    float sum = 0;
    for (const auto& [page, length, angle] : streaks) {
        // A new book for every streak, so no page is tracked yet and nothing learned from an
        // earlier streak helps the search.
        pbtest::AttachedBook fresh;
        fresh.tracker.Start();
        device::SyntheticControls& shot = still->Controls();
        // Overwrites all controls, so the sway, blur and page have to be set after it.
        shot = HandHeld(2.4f);
        shot.sway = 0;
        shot.motionBlur = length;
        shot.motionAngle = angle;
        shot.page = still->PageIndex(page);
        device::ImageTarget& target = *fresh.Target(page);
        // Two frames at most, and none after the page is found, so the error measured is that of a
        // fresh find.
        for (int i = 0; i < 2 && !target.IsTracked(); ++i) {
            time += FrameTime;
            still->Render(time, rgb);
            cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
            fresh.tracker.ProcessFrame(gray);
        }
        ASSERT_TRUE(target.IsTracked()) << page;
        // The free function with this camera's truth: the fixture's own CornerError would compare
        // with the shared camera, which has not filmed this.
        const float error = pbtest::CornerError(target.Pose().corners, still->Truth().corners);
        EXPECT_LE(error, 5.0f) << page;
        // Added up for the limit on the average: with six streaks the sum must stay below 12
        // pixels, although a single one may reach 5.
        sum += error;
    }
    // NOTE: a sharp copy aligned with the streaked frames leaves some 2.2 px on average here.
    EXPECT_LT(sum / float(std::size(streaks)), 2.0f);
}

TEST_F(SteadyTracking, NoMorePagesAreFollowedThanAllowed) {
    device::TrackerSettings settings;
    settings.maxTracked = 1;
    device::ImageTracker one(settings);
    for (auto& t : book->targets) {
        // Takes the suite's targets over into this tracker, which is why they have to be handed
        // back at the end.
        one.Attach(*t);
    }
    one.Start();
    camera->Controls() = OpenBook();
    camera->Controls().page = camera->PageIndex("marker004");
    camera->Controls().facingPage = camera->PageIndex("marker005");
    for (int i = 0; i < 10; ++i) {
        time += FrameTime;
        camera->Render(time, rgb);
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        // The steps of Frame are repeated here because that function feeds the suite's tracker and
        // not this one.
        one.ProcessFrame(gray);
    }
    // Both pages are in the picture, so the count of one comes from the setting and not from the
    // view.
    EXPECT_EQ(book->Tracked().size(), 1u);
    // The targets go back to the suite's tracker.
    for (auto& t : book->targets) {
        // The local tracker ends with this test, while later tests expect every target on the
        // shared one.
        tracker->Attach(*t);
    }
}

} // namespace
