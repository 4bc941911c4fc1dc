/*
 * Runs the camera service inside a headless world, from opening a source to the frame that the
 * rest of the program sees. Tests open a source by name, start the service and step the simulated
 * clock; the service then takes frames, runs script events and reacts to input. Opening and
 * starting are separate: an open camera delivers no frames until it is started. The synthetic
 * source also exposes its controls and the truth about what it drew, which lets scripts and torch
 * switches be checked without looking at pixels.
 */
#include "device/camera/CameraService.hpp"
#include "device/camera/CameraDevice.hpp"
#include "device/camera/CameraFeed.hpp"
#include "engine/input/Input.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

using device::CameraService;

// A two-page book of its own keeps the tests quick; one test films the bundled book.
class CameraServiceTest : public pbtest::WorldTest {
  protected:
    // Writes the two pages before any test body runs. A page is known by its file name without the
    // extension, which is how the script test finds marker008. The folder is only set as an option
    // here; each test opens the camera itself, so it can still change the options first.
    void SetUp() override {
        for (const char* name : {"ARmerker0", "marker008"}) {
            cv::Mat page(283, 200, CV_8UC3, cv::Scalar(30, 160, 220));
            cv::putText(page, name, {10, 140}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(0, 0, 0));
            cv::imwrite((book / (std::string(name) + ".png")).string(), page);
        }
        camera.Options().bookFolder = book.Path();
    }
    pbtest::TempFolder book;
    CameraService& camera = world.GetService<CameraService>();
};

// Two steps while open but not started leave the frame number at 0, and three steps after Start
// bring it to 3. Stop keeps the last number and only clears the sign that the frame is new.
TEST_F(CameraServiceTest, DeliversFramesOnlyWhileRunning) {
    camera.Options().bookFolder.clear(); // the assets folder's book
    ASSERT_TRUE(camera.Open());
    EXPECT_EQ(camera.SourceKind(), "synthetic");
    ASSERT_NE(camera.Synthetic(), nullptr);
    EXPECT_EQ(camera.Synthetic()->Pages().size(), 37u) << "the bundled book";
    Step(2);
    EXPECT_EQ(camera.FrameNumber(), 0u);
    camera.Start();
    Step(3);
    EXPECT_EQ(camera.FrameNumber(), 3u);
    EXPECT_TRUE(camera.FrameIsNew());
    EXPECT_EQ(camera.Frame()->format, engine::PixelFormat::RGB24);
    EXPECT_TRUE(camera.Synthetic()->Truth().pageShown);
    camera.Stop();
    Step();
    EXPECT_FALSE(camera.FrameIsNew());
    EXPECT_EQ(camera.FrameNumber(), 3u);
}

// Nothing open yet: the camera view shows why and takes the book camera on Enter or a click.
TEST_F(CameraServiceTest, FailedFirstOpenShowsANoticeAndOffersTheBookCamera) {
    struct Case {
        const char* name;
        const char* reason;
        bool click;
    };
    // The reasons are parts of the messages, looked up with find, so the text around them may
    // change. The last field picks the input that must open the book camera: a click in the second
    // case, Enter in the others.
    const Case cases[] = {
        {"nope.mp4", "there is no video file or picture folder at nope.mp4", false},
        {"folder:/no/such/dir", "/no/such/dir", true},
        {"nonsense", "unknown camera nonsense (synthetic, webcam", false},
    };
    auto& input = world.GetService<engine::Input>();
    for (const Case& c : cases) {
        // The notice belongs to a service that has never had a source open, and each case ends
        // with one open. A new service is therefore registered for every case and fetched again
        // before use.
        world.SetService(std::make_unique<CameraService>(world));
        CameraService& fresh = world.GetService<CameraService>();
        fresh.Options().bookFolder = book.Path();
        fresh.SetKeysEnabled(true);
        // Taken before the failed Open, so that drawing the notice shows as a higher version.
        const uint64_t version = fresh.Frame()->version;
        EXPECT_FALSE(fresh.Open(c.name)) << c.name;
        EXPECT_FALSE(fresh.IsOpen());
        EXPECT_NE(fresh.Failure().find(c.reason), std::string::npos) << fresh.Failure();
        EXPECT_GT(fresh.Frame()->version, version) << "the notice is drawn into the frame";
        const auto& pixels = fresh.Frame()->pixels;
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]),
                  static_cast<std::ptrdiff_t>(pixels.size()))
            << "text on the background";

        // A step without input must leave the camera closed; the book camera comes only on
        // request, not as an automatic fallback.
        Step();
        EXPECT_FALSE(fresh.IsOpen()) << "nothing asked for yet";
        if (c.click) {
            input.InjectMouseButton(0, true);
        } else {
            input.InjectKey(engine::KeyCode::Return, true);
        }
        Step();
        EXPECT_EQ(fresh.SourceKind(), "synthetic") << c.name;
        EXPECT_TRUE(fresh.Failure().empty());
        EXPECT_EQ(fresh.SourceName(), "synthetic");
        // Both inputs are released, whichever was pressed, and a step is run so that no press
        // carries over into the next case.
        input.InjectMouseButton(0, false);
        input.InjectKey(engine::KeyCode::Return, false);
        Step();
    }
}

TEST_F(CameraServiceTest, FailedOpenKeepsTheCameraThatWasOpen) {
    ASSERT_TRUE(camera.Open("synthetic"));
    // Covers a device number that is not there, one that is not a number, a missing video, a
    // missing folder and an unknown kind. The synthetic source must survive them all, one after
    // another.
    const char* bad[] = {"webcam:99", "webcam:x", "video:/no/such/file.avi", "folder:/no/such/dir",
                         "nonsense"};
    for (const char* name : bad) {
        EXPECT_FALSE(camera.Open(name)) << name;
        EXPECT_EQ(camera.SourceKind(), "synthetic") << name;
    }
}

// The first switch comes before any camera is open: it returns false but is still recorded, with
// on true and applied false. The later ones go through temporary CameraDevice objects, and the
// first device sees the result, so the torch state is shared and not kept per device.
TEST_F(CameraServiceTest, TorchSwitchesAreRecordedAndReachTheCameraThatHasOne) {
    device::CameraDevice device(world);
    EXPECT_FALSE(device.SetFlashTorchMode(true)) << "no camera open yet";
    ASSERT_TRUE(device.Open());
    // Moves the clock on so that the recorded time of the later switches can be told from zero.
    headless.StepSeconds(0.5);
    EXPECT_TRUE(device::CameraDevice(world).SetFlashTorchMode(false));
    EXPECT_TRUE(device::CameraDevice(world).SetFlashTorchMode(true));
    EXPECT_TRUE(camera.Synthetic()->TorchOn());
    EXPECT_TRUE(device.FlashTorchMode());
    const auto& h = camera.TorchHistory();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FALSE(h[0].applied);
    EXPECT_TRUE(h[0].on);
    EXPECT_FALSE(h[1].on);
    EXPECT_TRUE(h[2].applied);
    EXPECT_NEAR(h[2].time, 0.5, 1e-6);
}

TEST_F(CameraServiceTest, ScriptChoosesPagesAndMovesThemOverTime) {
    ASSERT_TRUE(camera.Open());
    camera.Start();
    // The tap event is not for the camera and must not get in its way. The move starts at 0.5 s
    // and takes 1 s, so it ends at 1.5 s with offset 3.
    ASSERT_TRUE(camera.LoadScript(R"({"events": [
        {"at": 0.0, "type": "tap", "pos": [1, 2]},
        {"at": 0.1, "type": "camera", "page": "marker008", "distance": 2.0},
        {"at": 0.5, "type": "camera", "offset": [3.0, 0], "over": 1.0},
        {"at": 2.0, "type": "camera", "book": false, "torch": true}]})"));
    headless.StepSeconds(0.2);
    // The reference is kept for the whole test, so each later check reads the value the script has
    // set by then.
    auto& c = camera.Synthetic()->Controls();
    EXPECT_EQ(c.page, camera.Synthetic()->PageIndex("marker008"));
    EXPECT_FLOAT_EQ(c.distance, 2.0f);
    EXPECT_EQ(camera.Synthetic()->Truth().pageName, "marker008");
    headless.StepSeconds(0.8); // t = 1.0: halfway through the move
    // Halfway gives 3.0 * (1.0 - 0.5) / 1.0 = 1.5. One step of 1/60 s moves the page by 0.05, so
    // the tolerance allows for being one step off.
    EXPECT_NEAR(c.offsetX, 1.5f, 0.06f);
    headless.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(c.offsetX, 3.0f);
    EXPECT_FALSE(camera.Synthetic()->Truth().pageShown) << "moved out of view";
    // At 1.6 s the move is over, but the event at 2.0 s is still to come.
    EXPECT_FALSE(camera.Script()->Finished());
    headless.StepSeconds(0.6);
    EXPECT_FALSE(c.bookVisible);
    EXPECT_TRUE(camera.TorchOn());
    EXPECT_TRUE(camera.Script()->Finished());
}

// The event is due at time 0, yet two steps with no camera open do not use it up. It takes effect
// on the first step after Open, and the camera need not be started for that.
TEST_F(CameraServiceTest, ScriptEventsWaitForTheCameraToOpen) {
    ASSERT_TRUE(camera.LoadScript(R"({"events": [{"at": 0, "type": "camera", "book": false}]})"));
    Step(2);
    EXPECT_FALSE(camera.Script()->Finished());
    ASSERT_TRUE(camera.Open());
    Step();
    EXPECT_FALSE(camera.Synthetic()->Controls().bookVisible);
    EXPECT_TRUE(camera.Script()->Finished());
}

TEST_F(CameraServiceTest, ScriptErrorsNameTheEvent) {
    // In order: the root is not an object, the event has no time, a key is unknown, an offset is
    // not a pair, and a flag is a string.
    const char* bad[] = {
        "[1, 2]",
        R"({"events": [{"type": "camera", "page": 1}]})",
        R"({"events": [{"at": 1, "type": "camera", "tilted": 3}]})",
        R"({"events": [{"at": 1, "type": "camera", "offset": 3}]})",
        R"({"events": [{"at": 1, "type": "camera", "book": "no"}]})",
    };
    for (const char* json : bad) {
        engine::Status s = camera.LoadScript(json);
        EXPECT_FALSE(s) << json;
    }
    EXPECT_NE(camera.LoadScript(bad[2]).ErrorText().find("\"tilted\""), std::string::npos);
}

TEST_F(CameraServiceTest, FeedComponentOpensAndStartsTheCamera) {
    // The checks that follow run before any step, so adding the component must itself open and
    // start the camera.
    auto* feed = world.CreateObject("ARCamera")->AddComponent<device::CameraFeed>();
    EXPECT_TRUE(camera.IsOpen());
    EXPECT_TRUE(camera.Running());
    EXPECT_TRUE(feed->openOnAwake);
    Step();
    EXPECT_EQ(camera.FrameNumber(), 1u);
}

TEST_F(CameraServiceTest, FolderOfPicturesPlaysInNameOrderAndLoops) {
    pbtest::TempFolder dir;
    const cv::Scalar colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}; // BGR on disk
    for (int i = 0; i < 3; ++i) {
        cv::imwrite((dir / ("f" + std::to_string(i) + ".png")).string(),
                    cv::Mat(240, 320, CV_8UC3, colours[i]));
    }
    ASSERT_TRUE(camera.Open(dir.Path().string()));
    EXPECT_EQ(camera.SourceKind(), "folder");
    camera.Start();
    // The first byte of an RGB pixel is red. Only f0 is red, so the pictures give 255, 0, 0, and
    // the fourth step wraps round to f0 with 255 again.
    const uint8_t expectedRed[] = {255, 0, 0, 255};
    for (uint8_t red : expectedRed) {
        Step();
        EXPECT_EQ(camera.Frame()->pixels[0], red) << "RGB, scaled up to the frame size";
    }
    EXPECT_EQ(camera.Frame()->width, 640);
}

TEST_F(CameraServiceTest, VideoFileFollowsTheSimulatedClock) {
    pbtest::TempFolder dir;
    std::string file = (dir / "clip.avi").string();
    // At 10 pictures per second each one lasts 0.1 s, or six steps of the clock.
    cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                           cv::Size(640, 480));
    if (!writer.isOpened()) {
        GTEST_SKIP() << "no video encoder here";
    }
    for (int i = 0; i < 5; ++i) {
        // Red rises by 50 per picture (40, 90, 140, 190, 240), so the red byte alone tells which
        // picture is shown. The checks allow 6 either way because the JPEG coding is lossy.
        writer.write(cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 40 + 50 * i)));
    }
    // The file must be finished before the camera opens it.
    writer.release();
    ASSERT_TRUE(camera.Open("video:" + file));
    camera.Start();
    Step(); // t = 0: the first picture
    EXPECT_TRUE(camera.FrameIsNew());
    EXPECT_NEAR(camera.Frame()->pixels[0], 40, 6);
    Step(); // t = 1/60: still the first
    EXPECT_FALSE(camera.FrameIsNew());
    headless.StepSeconds(0.25); // t ~ 0.28: the third
    EXPECT_NEAR(camera.Frame()->pixels[0], 140, 6);
    EXPECT_EQ(camera.FrameNumber(), 3u) << "one new frame per picture of the file";
}

} // namespace
