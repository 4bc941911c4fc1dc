// A reader shows a page to the camera, the page's scene appears on it, the page leaves the view
// and the scene goes away: the synthetic camera, the tracker, the targets and the content loader
// all real, driven by a camera script.
#include "app/ar/ImageTargetController.hpp"
#include "app/core/EventGlobal.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/RenderTexture.hpp"
#include "tests/scenarios/PageTargets.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class PageVisitScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        // NOTE: the recogniser needs the shipped target files, which the target compiler makes
        // from the book; without them there is no page to find.
        if (!std::filesystem::exists(std::filesystem::path(PB_SOURCE_DIR) /
                                     "assets/StreamingAssets/pack1/marker008.etd")) {
            GTEST_SKIP() << "no target files in assets/StreamingAssets";
        }
    }

    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;

    app::ImageTargetController* Target(std::string_view name) {
        return scenario::PageTarget(world, name);
    }
    // Steps until `done` holds, at most `frames` frames; the number of frames it took, or -1.
    template <typename F> int StepUntil(F done, int frames) {
        for (int i = 1; i <= frames; ++i) {
            headless.Step();
            if (done()) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(PageVisitScenario, PageShownFoundPlacedLeavesLostCleared) {
    app::BuildMainScene(world);
    headless.Step(3);
    ASSERT_NE(world.Find("ARCamera"), nullptr);
    auto& camera = world.GetService<device::CameraService>();
    ASSERT_EQ(camera.SourceKind(), "synthetic");
    ASSERT_TRUE(camera.LoadScript(R"({"events": [
        {"at": 0.0, "type": "camera", "book": false},
        {"at": 0.5, "type": "camera", "book": true, "page": "marker008", "distance": 2.0,
         "tilt": 15, "rotation": 10},
        {"at": 2.0, "type": "camera", "offset": [0.3, 0], "over": 0.3},
        {"at": 3.0, "type": "camera", "offset": [3.0, 0], "over": 0.3}]})"));
    app::MainContextView::DispatchStrangeEvent(app::EventGlobal::E_StartImageTracker);

    app::ImageTargetController* page = Target("marker008");
    ASSERT_NE(page, nullptr);
    headless.StepSeconds(0.4);
    EXPECT_EQ(world.Find("ARContent"), nullptr) << "nothing before the book is shown";

    int found = StepUntil([&] { return page->IsTracked(); }, 30);
    ASSERT_GT(found, 0) << "the page was never found";
    EXPECT_LE(found, 6) << "found within a few frames of coming into view";
    EXPECT_TRUE(headless.log.Contains("Trackable marker008 Found"));

    int placed = StepUntil([&] { return world.Find("ARContent") != nullptr; }, 10);
    ASSERT_GT(placed, 0) << "the page's scene was never placed";
    engine::SceneObject* content = world.Find("ARContent");
    EXPECT_EQ(content->Parent(), &page->Object());
    ASSERT_NE(content->FindChild("marker008"), nullptr);
    // The page lies two page widths in front of the camera, and its scene sits on it.
    engine::Vec3 at = content->FindChild("marker008")->GetTransform().Position();
    EXPECT_NEAR(at.z, 2.0f, 0.25f);
    EXPECT_NEAR(at.x, 0.0f, 0.15f);
    EXPECT_NEAR(at.y, 0.0f, 0.15f);
    for (auto* other : world.FindComponents<app::ImageTargetController>(true)) {
        EXPECT_TRUE(other == page || !other->IsTracked()) << other->TargetName();
    }

    headless.StepSeconds(2.6 - world.GetTime().time);
    ASSERT_TRUE(page->IsTracked()) << "held while the page moves in view";
    engine::Vec3 moved = content->FindChild("marker008")->GetTransform().Position();
    EXPECT_NEAR(moved.x - at.x, 0.3f, 0.08f) << "the scene follows the page";
    EXPECT_NEAR(moved.z, at.z, 0.15f);

    headless.StepSeconds(3.0 - world.GetTime().time);
    EXPECT_TRUE(page->IsTracked()) << "held while the page stays in view";
    int lost = StepUntil([&] { return !page->IsTracked(); }, 30);
    ASSERT_GT(lost, 0) << "the page was never lost";
    EXPECT_TRUE(headless.log.Contains("Trackable marker008 lost"));
    EXPECT_TRUE(headless.log.Contains("ClearARContentCommand End"));
    headless.Step();
    EXPECT_EQ(world.Find("ARContent"), nullptr);
    EXPECT_EQ(page->Object().ChildCount(), 0);
}

TEST_F(PageVisitScenario, PageSceneIsDrawnOnThePaper) {
    app::BuildMainScene(world);
    headless.Step(3);
    auto& camera = world.GetService<device::CameraService>();
    ASSERT_TRUE(camera.LoadScript(R"({"events": [
        {"at": 0.0, "type": "camera", "page": "marker008", "distance": 1.8, "tilt": 25,
         "rotation": -15, "offset": [0.1, 0.05]}]})"));
    app::MainContextView::DispatchStrangeEvent(app::EventGlobal::E_StartImageTracker);
    ASSERT_GT(StepUntil([&] { return world.Find("ARContent") != nullptr; }, 30), 0);
    headless.Step(2);

    engine::SceneObject* cameraObject = world.Find("ARCamera");
    auto* view = cameraObject->GetComponent<engine::Camera>();
    ASSERT_NE(view, nullptr);
    view->targetTexture = engine::RenderTexture::Create(640, 480);
    view->Render();
    engine::Texture shot = view->targetTexture->ReadPixels();
    if (const char* out = std::getenv("PB_SCENARIO_OUT")) {
        EXPECT_TRUE(engine::WritePng(shot, std::string(out) + "/page_scene.png"));
    }
    // The page's own scene stands on it: the frog's pond is seen in front of the frog, not
    // the paper.
    engine::SceneObject* scene =
        world.Find("ARContent")->FindChild("marker008")->FindChild("Scene_marker008");
    ASSERT_NE(scene, nullptr);
    engine::Vec3 pond = scene->GetTransform().TransformPoint({-0.05f, -0.2f, -0.002f});
    engine::Vec3 screen = view->WorldToScreenPoint(pond);
    ASSERT_GT(screen.z, 0);
    int x = static_cast<int>(screen.x), y = 480 - 1 - static_cast<int>(screen.y);
    ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480);
    const uint8_t* px = shot.Row(y) + x * 3;
    EXPECT_NEAR(px[0], 106, 30);
    EXPECT_NEAR(px[1], 196, 30);
    EXPECT_NEAR(px[2], 219, 30);
    // And the camera's picture is behind it everywhere else.
    const uint8_t* corner = shot.Row(2) + 2 * 3;
    const uint8_t* frame = camera.Frame()->Row(2) + 2 * 3;
    EXPECT_NEAR(corner[0], frame[0], 12);
}

} // namespace
