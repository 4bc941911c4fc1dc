// A reader shows a page to the camera, the page's scene appears on it, the page leaves the view
// and the scene goes away: the synthetic camera, the tracker, the targets and the content loader
// all real, driven by a camera script.
#include "app/ar/ImageTargetController.hpp"
#include "app/core/EventGlobal.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "device/camera/CameraService.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

class PageVisitScenario : public ::testing::Test {
  protected:
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;

    app::ImageTargetController* Target(std::string_view name) {
        for (auto* t : world.FindComponents<app::ImageTargetController>(true)) {
            if (t->TargetName() == name) {
                return t;
            }
        }
        return nullptr;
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

} // namespace
