/*
 * Renders the synthetic camera into OpenCV pictures and checks them against the truth that each
 * render records: which page is shown, where its corners land and how much is visible. A test sets
 * the controls, calls Render with a time, then samples pixels at places worked out from the
 * recorded corners. The corners run from the top-left clockwise: 0 top-left, 1 top-right, 2
 * bottom-right, 3 bottom-left. The truth describes the latest render only, so values to compare
 * across renders have to be copied. The last tests read pages from a folder and follow when they
 * are decoded and dropped.
 */
#include "device/camera/SyntheticCamera.hpp"
#include "engine/base/PlatformLog.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using device::CameraOptions;
using device::SyntheticCamera;
using device::SyntheticControls;

// Two small pages of flat colour with a marked corner, so tests can tell where a page lands.
std::vector<std::pair<std::string, cv::Mat>> TwoPages() {
    std::vector<std::pair<std::string, cv::Mat>> pages;
    for (int i = 0; i < 2; ++i) {
        cv::Mat page(283, 200, CV_8UC3,
                     i == 0 ? cv::Scalar(40, 200, 60) : cv::Scalar(200, 40, 200));
        // The mark takes 20% of the width (40 of 200) and about 14% of the height (40 of 283).
        // Samples taken 3% or 5% in from the top-left corner therefore land well inside it.
        cv::rectangle(page, cv::Rect(0, 0, 40, 40), cv::Scalar(255, 255, 0), cv::FILLED);
        pages.emplace_back(i == 0 ? "first" : "second", page);
    }
    return pages;
}

// Fixes only the seed. Tests that compare exact colours have to set noise to 0 themselves.
CameraOptions Quiet() {
    CameraOptions o;
    o.seed = 7;
    return o;
}

// Rounds to the nearest pixel; at() takes the row first, hence y before x. The point must lie
// inside the picture, as release builds of OpenCV do not check it.
cv::Vec3b At(const cv::Mat& m, cv::Point2f p) {
    return m.at<cv::Vec3b>(cvRound(p.y), cvRound(p.x));
}

TEST(SyntheticCameraTest, FacingPageIsCentredAndItsCornersAreTrue) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().distance = 2;
    cv::Mat frame(480, 640, CV_8UC3);
    cam.Render(0, frame);
    const auto& t = cam.Truth();
    ASSERT_TRUE(t.pageShown);
    EXPECT_EQ(t.pageName, "first");
    // Symmetric about the view centre; width = focal length / distance.
    float f = cam.Lens().fx;
    // The page is one unit wide, so at distance 2 it covers half the focal length in pixels.
    EXPECT_NEAR(t.corners[1].x - t.corners[0].x, f / 2, 0.5f);
    // Two points mirrored about the centre of a 640 by 480 view have coordinates that add up to
    // the full width or height.
    EXPECT_NEAR(t.corners[0].x + t.corners[1].x, 640.0f, 0.5f);
    EXPECT_NEAR(t.corners[0].y + t.corners[3].y, 480.0f, 0.5f);
    // The page's colour at its centre, its marked corner at the top-left.
    EXPECT_EQ(At(frame, {320, 240}), cv::Vec3b(40, 200, 60));
    // Three percent of the diagonal is about 6 by 8 pixels of the page, inside its 40 pixel mark
    // and clear of the edge.
    cv::Point2f nearTopLeft = t.corners[0] + (t.corners[2] - t.corners[0]) * 0.03f;
    EXPECT_EQ(At(frame, nearTopLeft), cv::Vec3b(255, 255, 0));
    EXPECT_NEAR(t.visibleFraction, 1.0f, 1e-3f);
}

// Lambdas without captures convert to the plain function pointer, so each row can carry its own
// change to the controls.
struct ViewCase {
    const char* what;
    void (*set)(SyntheticControls&);
    bool shown;
};

TEST(SyntheticCameraTest, PageShownOnlyWhenInView) {
    // A page partly out of view still counts as shown. A page index beyond the book is not an
    // error: the render goes through and shows no page.
    const ViewCase cases[] = {
        {"facing", [](SyntheticControls&) {}, true},
        {"tilted and turned",
         [](SyntheticControls& c) { c.tilt = 60, c.turn = -30, c.rotation = 200; }, true},
        {"half out to the right", [](SyntheticControls& c) { c.offsetX = 0.6f; }, true},
        {"gone to the left", [](SyntheticControls& c) { c.offsetX = -3.0f; }, false},
        {"book put away", [](SyntheticControls& c) { c.bookVisible = false; }, false},
        {"no such page", [](SyntheticControls& c) { c.page = 9; }, false},
        {"behind the camera", [](SyntheticControls& c) { c.distance = -1; }, false},
    };
    for (const ViewCase& vc : cases) {
        // A new camera for each row, so one row's controls do not leak into the next.
        SyntheticCamera cam(Quiet(), TwoPages());
        vc.set(cam.Controls());
        cv::Mat frame(480, 640, CV_8UC3);
        cam.Render(0, frame);
        EXPECT_EQ(cam.Truth().pageShown, vc.shown) << vc.what;
        // Page 0 is the default; -1 stands for no page in view.
        EXPECT_EQ(cam.Truth().page, vc.shown ? 0 : -1) << vc.what;
    }
}

TEST(SyntheticCameraTest, SameSeedAndFrameGiveTheSamePicture) {
    SyntheticCamera a(Quiet(), TwoPages()), b(Quiet(), TwoPages());
    // Sway, blur and the hand are switched on together, so that any of them drawing on something
    // other than seed, frame and time would show as a difference.
    for (auto* cam : {&a, &b}) {
        cam->Controls().sway = 3;
        cam->Controls().blur = 1;
        cam->Controls().cover = 0.3f;
    }
    cv::Mat fa(480, 640, CV_8UC3), fb(480, 640, CV_8UC3);
    for (int i = 0; i < 3; ++i) {
        a.Render(i / 30.0, fa);
        b.Render(i / 30.0, fb);
        // The infinity norm is the largest difference of any channel, so 0 means the pictures
        // match byte for byte.
        EXPECT_EQ(cv::norm(fa, fb, cv::NORM_INF), 0) << "frame " << i;
    }
    cv::Mat next(480, 640, CV_8UC3);
    a.Render(3 / 30.0, next);
    // fa still holds the third picture and next is the fourth from the same camera.
    EXPECT_GT(cv::norm(fa, next, cv::NORM_L1), 0) << "noise and sway change between frames";
}

TEST(SyntheticCameraTest, HandCoversTheRightPartOfThePage) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().cover = 0.5f;
    cv::Mat frame(480, 640, CV_8UC3);
    cam.Render(0, frame);
    const auto& t = cam.Truth();
    cv::Point2f centre = (t.corners[0] + t.corners[2]) * 0.5f;
    // With cover at 0.5 the hand lies over the right half. The samples sit 0.3 page widths to each
    // side of the centre, at 20% and 80% of the width, away from the hand's edge and the page's
    // edges.
    cv::Point2f right = centre + (t.corners[1] - t.corners[0]) * 0.3f;
    cv::Point2f left = centre - (t.corners[1] - t.corners[0]) * 0.3f;
    EXPECT_EQ(At(frame, left), cv::Vec3b(40, 200, 60));
    EXPECT_EQ(At(frame, right), cv::Vec3b(222, 172, 142));
}

TEST(SyntheticCameraTest, LightAndTorchChangeBrightness) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cv::Mat frame(480, 640, CV_8UC3);
    // Renders afresh with the controls as they are at that moment and returns the mean of the
    // green channel over the whole picture.
    auto mean = [&] {
        cam.Render(0, frame);
        return cv::mean(frame)[1];
    };
    double normal = mean();
    cam.Controls().light = 0.4f;
    double dim = mean();
    // The light stays at 0.4 while the torch is on, so the torch's factor of 1.3 is measured
    // against the dim picture, not the normal one.
    ASSERT_TRUE(cam.SetTorch(true));
    double lit = mean();
    EXPECT_NEAR(dim / normal, 0.4, 0.02);
    EXPECT_NEAR(lit / dim, 1.3, 0.03);
}

TEST(SyntheticCameraTest, BlurSoftensEdges) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cv::Mat frame(480, 640, CV_8UC3), gray, edges;
    // The Laplacian is strong where brightness changes abruptly, so its overall size falls as
    // edges soften. It is kept in floating point because it has negative values, which an 8-bit
    // result would cut to 0.
    auto sharpness = [&] {
        cam.Render(0, frame);
        cv::cvtColor(frame, gray, cv::COLOR_RGB2GRAY);
        cv::Laplacian(gray, edges, CV_32F);
        return cv::norm(edges, cv::NORM_L2);
    };
    double sharp = sharpness();
    cam.Controls().blur = 2.5f;
    double blurred = sharpness();
    // Blur goes back to 0 so that the streaks are measured alone.
    cam.Controls().blur = 0;
    cam.Controls().motionBlur = 9;
    double streaked = sharpness();
    EXPECT_LT(blurred, sharp * 0.6);
    EXPECT_LT(streaked, sharp * 0.8);
}

TEST(SyntheticCameraTest, PaperMarginAndNameLieAroundThePicture) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().distance = 2.5f;
    cam.Controls().margin = 0.1f;
    cam.Controls().printedName = true;
    cv::Mat frame(480, 640, CV_8UC3);
    cam.Render(0, frame);
    const auto& t = cam.Truth();
    // The corners are the picture's, the paper shows outside them, the name under them.
    const cv::Point2f across = (t.corners[1] - t.corners[0]) * 0.05f;
    const cv::Point2f down = (t.corners[3] - t.corners[0]) * 0.05f;
    EXPECT_EQ(At(frame, t.corners[0] + across + down), cv::Vec3b(255, 255, 0));
    EXPECT_EQ(At(frame, t.corners[0] - across - down), cv::Vec3b(246, 244, 238));
    // A strip 20 pixels high, from 2 to 22 pixels below the picture, as wide as the picture's
    // lower edge.
    cv::Mat band =
        frame(cv::Rect(cv::Point(cvRound(t.corners[3].x), cvRound(t.corners[3].y + 2)),
                       cv::Point(cvRound(t.corners[2].x), cvRound(t.corners[2].y + 22))));
    cv::Mat dark;
    // Counts a pixel only if all three channels are at most 120, which leaves out the light paper.
    cv::inRange(band, cv::Scalar(0, 0, 0), cv::Scalar(120, 120, 120), dark);
    EXPECT_GT(cv::countNonZero(dark), 20) << "the printed name";
}

TEST(SyntheticCameraTest, AnOpenBookShowsTwoPagesMeetingAtTheGutter) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().distance = 3.5f;
    // Moves the first page left to make room for the facing page on its right.
    cam.Controls().offsetX = -0.55f;
    cam.Controls().margin = 0.05f;
    cam.Controls().facingPage = 1;
    cv::Mat frame(480, 640, CV_8UC3);
    cam.Render(0, frame);
    const auto& t = cam.Truth();
    ASSERT_TRUE(t.pageShown);
    ASSERT_TRUE(t.facing.shown);
    EXPECT_EQ(t.facing.name, "second");
    const float width = t.corners[1].x - t.corners[0].x;
    // Two margins between the pictures, on one line.
    EXPECT_NEAR(t.facing.corners[0].x - t.corners[1].x, 0.1f * width, 1.0f);
    EXPECT_NEAR(t.facing.corners[0].y, t.corners[1].y, 0.5f);
    EXPECT_EQ(At(frame, (t.facing.corners[0] + t.facing.corners[2]) * 0.5f),
              cv::Vec3b(200, 40, 200));

    // Bent into the gutter, the inner edges sink away from the camera and draw nearer each
    // other; the outer edges stay where they were.
    const auto flat = t;
    // The flat layout above is a copy because t refers to the camera's own record, which the next
    // Render rewrites.
    cam.Controls().bend = 3;
    cam.Controls().bendFrom = 0;
    cam.Render(0, frame);
    EXPECT_LT(t.facing.corners[0].x - t.corners[1].x, flat.facing.corners[0].x - flat.corners[1].x);
    // The inner edge must stay to the right of the outer one, so the bent page does not fold over
    // itself.
    EXPECT_GT(t.corners[1].x, flat.corners[0].x);
    EXPECT_LT(cv::norm(t.corners[0] - flat.corners[0]), 0.01);
    EXPECT_LT(t.corners[2].y - t.corners[1].y, flat.corners[2].y - flat.corners[1].y)
        << "the sunken edge looks shorter";
}

TEST(SyntheticCameraTest, LensDistortionMovesThePictureAndItsCorners) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().distance = 2;
    // Off to one side, the corners lie at different distances from the centre, and distortion
    // moves them by different amounts.
    cam.Controls().offsetX = 0.5f;
    cv::Mat frame(480, 640, CV_8UC3);
    cam.Render(0, frame);
    // Copied without a reference, so the straight corners outlive the second render.
    const auto straight = cam.Truth().corners;
    cam.Controls().distortion = -0.1f;
    cam.Render(0, frame);
    const auto& bent = cam.Truth().corners;
    for (int i = 0; i < 4; ++i) {
        // Distort uses the distortion now set, so it must carry each straight corner to where the
        // second render reports it.
        EXPECT_NEAR(cv::norm(bent[i] - cam.Distort(straight[i])), 0, 1e-3) << i;
        // Barrel distortion draws points toward the centre.
        EXPECT_LT(cv::norm(bent[i] - cv::Point2f(320, 240)),
                  cv::norm(straight[i] - cv::Point2f(320, 240)));
    }
    EXPECT_GT(cv::norm(bent[2] - straight[2]), 15) << "far from the centre, moved far";
    // The marked corner is drawn where the distorted corner says.
    const cv::Point2f inward = (bent[2] - bent[0]) * 0.03f;
    EXPECT_EQ(At(frame, bent[0] + inward), cv::Vec3b(255, 255, 0));
}

struct FinishCase {
    const char* what;
    void (*set)(SyntheticControls&);
};

TEST(SyntheticCameraTest, GlareVignettingSharpeningAndJpegChangeThePictureAsExpected) {
    SyntheticCamera cam(Quiet(), TwoPages());
    cam.Controls().noise = 0;
    cam.Controls().distance = 2;
    cv::Mat plain(480, 640, CV_8UC3), frame(480, 640, CV_8UC3);
    cam.Render(0, plain);
    const FinishCase cases[] = {
        {"glare", [](SyntheticControls& c) { c.glare = 1, c.glareX = 0, c.glareY = 0; }},
        {"vignette", [](SyntheticControls& c) { c.vignette = 0.5f; }},
        {"sharpen", [](SyntheticControls& c) { c.sharpen = 1; }},
        {"jpeg", [](SyntheticControls& c) { c.jpegQuality = 30; }},
    };
    for (const FinishCase& fc : cases) {
        // Every control goes back to its default, so the effects do not add up. Noise and distance
        // are then set as they were for the plain picture; otherwise the difference would not come
        // from the effect alone.
        cam.Controls() = {};
        cam.Controls().noise = 0;
        cam.Controls().distance = 2;
        fc.set(cam.Controls());
        cam.Render(0, frame);
        EXPECT_GT(cv::norm(frame, plain, cv::NORM_L1), 0) << fc.what;
        const cv::Vec3b centre = At(frame, {320, 240});
        const cv::Vec3b corner = At(frame, {4, 4});
        if (std::string(fc.what) == "glare") {
            EXPECT_EQ(centre, cv::Vec3b(255, 255, 255));
        } else if (std::string(fc.what) == "vignette") {
            // Vignetting leaves the middle untouched and darkens toward the corners.
            EXPECT_EQ(centre, At(plain, {320, 240}));
            EXPECT_LT(corner[0], At(plain, {4, 4})[0]);
        } else {
            // Close to the scene: sharpening and compression change detail, not content.
            EXPECT_LT(cv::norm(frame, plain, cv::NORM_L1) / frame.total(), 12.0) << fc.what;
        }
    }
}

// The texture starts out empty, and Grab gives it its size and format. Each call raises the
// version by exactly one, by which users of the texture can tell that its content changed.
TEST(SyntheticCameraTest, GrabFillsAnRgbTextureAndBumpsItsVersion) {
    SyntheticCamera cam(Quiet(), TwoPages());
    engine::Texture tex;
    ASSERT_TRUE(cam.Grab(0, tex));
    EXPECT_EQ(tex.width, 640);
    EXPECT_EQ(tex.height, 480);
    EXPECT_EQ(tex.format, engine::PixelFormat::RGB24);
    uint64_t v = tex.version;
    cam.Grab(1 / 60.0, tex);
    EXPECT_EQ(tex.version, v + 1);
    EXPECT_EQ(cam.FramesMade(), 2u);
}

} // namespace

namespace {

// A book folder whose pages are read lazily: a good page, and one whose header is fine but
// whose pixels are cut off.
TEST(SyntheticCameraTest, PagesDecodeWhenFirstShownAndABrokenOneIsSkipped) {
    pbtest::TempFolder folder;
    cv::Mat good(283, 200, CV_8UC3, cv::Scalar(40, 200, 60));
    ASSERT_TRUE(cv::imwrite((folder / "a_good.png").string(), good));
    std::ifstream in(folder.Path() / "a_good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A PNG starts with 8 bytes of signature and 25 of header chunk, 33 in all. Cutting at 60
    // keeps the size readable but loses the pixels. The unnamed stream closes at the end of the
    // statement, so the file is complete before the folder is opened.
    std::ofstream(folder.Path() / "b_cut.png", std::ios::binary) << bytes.substr(0, 60);

    engine::LogCapture log;
    CameraOptions options = Quiet();
    options.bookFolder = folder.Path();
    auto cam = SyntheticCamera::Open(options);
    ASSERT_TRUE(cam.Ok()) << cam.ErrorText();
    ASSERT_EQ((*cam)->Pages().size(), 2u);
    EXPECT_TRUE((*cam)->Pages()[0].pyramid.empty()) << "nothing decoded before it is shown";
    // The aspect is height over width, 283 / 200 = 1.415, and is known from the header before any
    // pixel is decoded.
    EXPECT_NEAR((*cam)->Pages()[0].aspect, 283.0f / 200.0f, 1e-4f);

    cv::Mat frame(480, 640, CV_8UC3);
    (*cam)->Controls().distance = 2;
    (*cam)->Render(0, frame);
    EXPECT_TRUE((*cam)->Truth().pageShown);
    EXPECT_FALSE((*cam)->Pages()[0].pyramid.empty());

    (*cam)->Controls().page = 1;
    // Repeated renders must neither show the broken page nor log it again, so the failure has to
    // be remembered.
    for (int i = 0; i < 3; ++i) {
        (*cam)->Render(i, frame);
        EXPECT_FALSE((*cam)->Truth().pageShown);
    }
    EXPECT_EQ(log.Count("cannot read page image"), 1) << "reported once";

    // A file without even a readable header makes Open itself fail, unlike the cut page, which is
    // found out only when shown.
    std::ofstream(folder.Path() / "c_not_png.png") << "hello";
    EXPECT_FALSE(SyntheticCamera::Open(options).Ok());
}

// A book longer than the pages kept decoded: the pages shown last stay, the others go and come
// back as they were.
TEST(SyntheticCameraTest, OnlyThePagesShownLastStayDecoded) {
    pbtest::TempFolder folder;
    // Two more pages than are kept decoded. The lists expected below hold four pages out of six,
    // so they depend on DecodedPagesKept being 4.
    const int count = static_cast<int>(SyntheticCamera::DecodedPagesKept) + 2;
    for (int i = 0; i < count; ++i) {
        // The colours differ from page to page, so a page drawn in place of another would show in
        // the comparison at the end.
        cv::Mat page(283, 200, CV_8UC3, cv::Scalar(30 * i, 200 - 20 * i, 60));
        cv::rectangle(page, cv::Rect(0, 0, 40, 40), cv::Scalar(255, 255, 0), cv::FILLED);
        ASSERT_TRUE(cv::imwrite((folder / ("p" + std::to_string(i) + ".png")).string(), page));
    }
    CameraOptions options = Quiet();
    options.bookFolder = folder.Path();
    auto opened = SyntheticCamera::Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
    SyntheticCamera& cam = **opened;
    cam.Controls().noise = 0;
    // Lists the pages that hold pixels now, in book order and not in order of use.
    auto decoded = [&] {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            if (!cam.Pages()[static_cast<size_t>(i)].pyramid.empty()) {
                out.push_back(i);
            }
        }
        return out;
    };

    cv::Mat first(480, 640, CV_8UC3), frame(480, 640, CV_8UC3);
    for (int i = 0; i < count; ++i) {
        cam.Controls().page = i;
        cam.Render(0, i == 0 ? first : frame);
        ASSERT_TRUE(cam.Truth().pageShown) << i;
    }
    // Six pages shown in turn with room for four: 0 and 1 have been dropped.
    EXPECT_EQ(decoded(), (std::vector<int>{2, 3, 4, 5}));
    cam.Controls().page = 3; // shown again: now the last one to go
    cam.Render(0, frame);
    // Page 3 was just used, so page 2 has waited longest and makes way when page 0 is decoded
    // again.
    cam.Controls().page = 0;
    cam.Render(0, frame);
    EXPECT_EQ(decoded(), (std::vector<int>{0, 3, 4, 5}));
    // Both pictures were made at time 0 with noise off, so they can be compared exactly although
    // other frames lie between them.
    EXPECT_EQ(cv::norm(first, frame, cv::NORM_INF), 0) << "decoded again, drawn the same";
}

} // namespace
