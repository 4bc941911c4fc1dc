// A curled page filmed by the synthetic camera and followed by the tracker: the content the
// target places on the page's bent part is drawn within a few pixels of where the camera drew
// that point of the page, far from where the flat part's plane would put it.
#include "app/ar/ImageTargetController.hpp"
#include "device/camera/SyntheticCamera.hpp"
#include "device/tracker/ImageTracker.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>

namespace {

using engine::Vec2;
using engine::Vec3;

// Two independent routes to the same screen point are compared here. SetUp gives the tracker and
// the engine camera the synthetic lens's geometry, so pixels from both sides can be compared
// directly. Frame sends one filmed picture through the tracker and then hands the resulting pose
// to the target, while Filmed works a point out from the synthetic camera's true pose without
// asking the tracker. The test lets tracking settle, draws a red marker through the scene
// hierarchy and measures its centre in the rendered picture.
constexpr const char* Page = "ARmerker0";

class BentPageContentTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        world.GetService<engine::Assets>().SetRoot(fs::path(PB_SOURCE_DIR) / "assets");
        // The book folder receives just this one picture, so the test can pick it as page 0.
        fs::copy(fs::path(PB_SOURCE_DIR) / "assets" / "book" / "pack1" /
                     (Page + std::string(".png")),
                 book.Path() / (Page + std::string(".png")));
        device::CameraOptions options;
        options.bookFolder = book.Path();
        options.seed = 5;
        camera = std::move(device::SyntheticCamera::Open(options)).Value();
        const device::CameraLens lens = camera->Lens();
        tracker.SetCameraIntrinsics({lens.fx, lens.fy, lens.cx, lens.cy, lens.width, lens.height});

        world.GetService<engine::Screen>().SetSize(lens.width, lens.height);
        engine::SceneObject* eye = world.CreateObject("ARCamera");
        view = eye->AddComponent<engine::Camera>();
        // Half the picture height over the focal length is the tangent of half the vertical angle.
        // A height of 480 with fy 480 would give 2 * atan(0.5), about 53.1 degrees. Any other
        // angle would shift the drawn marker even under a perfect pose.
        view->fieldOfView =
            2 * std::atan(static_cast<float>(lens.height) / 2 / lens.fy) * engine::Rad2Deg;
        // Black adds no red, so the background cannot pull the measured centre away from the
        // marker.
        view->backgroundColor = engine::Color::Black();
        view->nearClipPlane = 0.05f;

        target = world.CreateObject(Page)->AddComponent<app::ImageTargetController>();
        target->SetDataSource(device::TargetPathKind::StreamingAssets,
                              std::string("pack1/") + Page + ".etd");
        tracker.Attach(target->Target());
        tracker.Start();
    }
    // The tracker is a member of this class and is destroyed before the base fixture's world,
    // which owns the target, so the two are separated while both still exist.
    void TearDown() override { tracker.Detach(target->Target()); }

    void Frame() {
        time += 1.0 / 30;
        camera->Render(time, rgb);
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        tracker.ProcessFrame(gray);
        // Without tracking there is no pose to apply, so the view and target stay as they were.
        if (target->IsTracked()) {
            target->ApplyPose(view->GetTransform());
        }
    }

    // Where the synthetic camera drew the page point (page widths from the centre, y down).
    Vec2 Filmed(double x, double y, bool bent) const {
        const device::SyntheticControls& c = camera->Controls();
        double u = x, z = 0;
        // Points up to bendFrom stay on the flat part. Beyond it the page follows a circular arc,
        // and bend is a divisor, so it must not be zero there.
        if (bent && x > c.bendFrom) {
            // The distance along the paper is kept as arc length. With bend 2.5 from 0.1, x = 0.46
            // gives s = 0.36 and an angle of 0.9, so u is about 0.413 and z about 0.151. A
            // negative bend makes z negative.
            const double s = x - c.bendFrom;
            u = c.bendFrom + std::sin(c.bend * s) / c.bend;
            z = (1 - std::cos(c.bend * s)) / c.bend;
        }
        const cv::Vec3d p =
            camera->Truth().rotation * cv::Vec3d(u, y, z) + camera->Truth().translation;
        const device::CameraLens lens = camera->Lens();
        // Pinhole projection: divide by depth, scale by the focal length, then shift by the
        // principal point.
        return {static_cast<float>(lens.fx * p[0] / p[2] + lens.cx),
                static_cast<float>(lens.fy * p[1] / p[2] + lens.cy)};
    }

    pbtest::TempFolder book;
    std::unique_ptr<device::SyntheticCamera> camera;
    device::ImageTracker tracker;
    engine::Camera* view = nullptr;
    app::ImageTargetController* target = nullptr;
    double time = 0;
    cv::Mat rgb, gray;
};

TEST_F(BentPageContentTest, ContentOnTheBentPartLandsWhereTheCameraDrewThePage) {
    struct Case {
        float bend, from, tilt, turn;
    };
    const Case cases[] = {
        {2.5f, 0.1f, 25, 0},
        {-2.0f, 0.05f, 15, -10}, // curling toward the camera
        {1.9f, 0.16f, 30, 8},
    };
    // The page scene sits on the target shifted and scaled, as a page's offset and scale place
    // it; the marker is a small red square on the paper.
    engine::SceneObject* content = world.CreateObject("ARContent", &target->Object());
    engine::SceneObject* scene = world.CreateObject("Scene", content);
    scene->GetTransform().localPosition = {0.02f, -0.05f, 0};
    scene->GetTransform().localScale = {0.5f, 0.5f, 0.5f};
    auto* plane = scene->AddComponent<engine::PagePlane>();
    engine::SceneObject* marker = world.CreateObject("Marker", scene);
    auto* square = marker->AddComponent<engine::ShapeRenderer>();
    square->size = {0.03f, 0.03f};
    square->color = {1, 0, 0, 1};
    for (const Case& c : cases) {
        device::SyntheticControls& k = camera->Controls();
        // Resetting first keeps one case's settings out of the next.
        k = {};
        k.page = 0;
        k.distance = 1.7f;
        k.tilt = c.tilt;
        k.turn = c.turn;
        k.bend = c.bend;
        k.bendFrom = c.from;
        // Restarting makes each case find its page afresh instead of continuing from the previous
        // curl.
        tracker.Stop();
        tracker.Start();
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
        ASSERT_TRUE(target->IsTracked()) << c.bend;
        ASSERT_FALSE(target->Target().Pose().bend.Flat()) << c.bend;
        // The test never writes this bend itself, so a curved value shows that it travelled from
        // the target down to the scene.
        ASSERT_FALSE(plane->bend.Flat()) << c.bend;
        const device::PageView& pose = target->Target().Pose().view;
        // Both point coordinates are in page widths, y included, so this one factor converts them
        // to target units.
        const float width = static_cast<float>(pose.unit * pose.reference.width);
        for (Vec2 point : {Vec2{0.46f, -0.3f}, Vec2{0.42f, 0.3f}}) {
            // The page point in target space (y up), then in the scene's.
            const Vec3 onTarget{point.x * width, -point.y * width, 0};
            // Undoes the scene's offset and then its 0.5 scale. If width were 1, the point (0.46,
            // -0.3) would become (0.88, 0.7).
            marker->GetTransform().localPosition =
                (onTarget - scene->GetTransform().localPosition) / 0.5f;
            world.GetService<engine::Renderer>().RenderFrame();
            engine::Texture picture = world.GetService<engine::Renderer>().ReadFrame();
            double sum = 0, mx = 0, my = 0;
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    // Each pixel weighs in by its redness, and adding 0.5 measures from pixel
                    // centres, which gives a centre finer than one pixel.
                    double red = picture.Row(y)[x * 3] / 255.0;
                    sum += red;
                    mx += red * (x + 0.5);
                    my += red * (y + 0.5);
                }
            }
            // Guards the division below and fails if the marker is missing or barely visible.
            ASSERT_GT(sum, 10) << c.bend;
            const Vec2 drawn{static_cast<float>(mx / sum), static_cast<float>(my / sum)};
            const Vec2 filmed = Filmed(point.x, point.y, true);
            EXPECT_LT(Vec2::Distance(drawn, filmed), 2.0f)
                << "bend " << c.bend << " at " << point.x << ", " << point.y << ": drawn "
                << drawn.x << ", " << drawn.y << "; filmed " << filmed.x << ", " << filmed.y;
            EXPECT_GT(Vec2::Distance(filmed, Filmed(point.x, point.y, false)), 8.0f)
                << "the bend moves the point clearly";
        }
    }
    // Lost, the page's content lies flat again.
    tracker.Stop();
    // No frame runs after Stop, so stopping must itself drop the target and flatten the plane.
    EXPECT_FALSE(target->IsTracked());
    EXPECT_TRUE(plane->bend.Flat());
}

} // namespace
