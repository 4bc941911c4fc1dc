// A steady frame of the headless application allocates nothing on the main thread: the HUD up,
// a page tracked on the synthetic camera with its scene on it. The camera's and the tracker's own
// threads may allocate; only the thread that steps the world is counted.
// FIXME: frames are not drawn here, as in a headless run without --frames-out: Cairo still
// allocates inside itself while drawing (paths, scaled fonts, pixman images).
//
// On a failure the first allocation's call stack is printed; PB_ALLOC_TRACE=N prints the first N.
#include "app/ar/ImageTargetController.hpp"
#include "app/core/MainScene.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/render/PagePlane.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Screen pixels (720 x 1280, bottom-left origin): the notice closed, the instructions turned to
// their last page and left, then the book shown in a hand that sways, so the pose changes every
// frame; flat, or curled so the page's scene follows a bend.
std::string Script(bool curled) {
    return std::string(R"({"events": [
    {"at": 0.0, "type": "camera", "book": false},
    {"at": 1.0, "type": "click", "pos": [360, 350]},
    {"at": 2.0, "type": "click", "pos": [467, 350]},
    {"at": 3.0, "type": "click", "pos": [360, 236]},
    {"at": 3.5, "type": "camera", "book": true, "page": "marker008", "distance": 2.0,
     "tilt": 10, "rotation": 5, "sway": 1.5)") +
           (curled ? R"(, "bend": 2.5, "bendFrom": 0.1)" : "") + "}]}";
}

constexpr int SettleFrames = 150;
constexpr int CountedFrames = 300;

class SteadyFrame : public ::testing::TestWithParam<bool> {};

TEST_P(SteadyFrame, AllocatesNothingOnTheMainThread) {
    const bool curled = GetParam();
    const std::string script = Script(curled);
    if (!std::filesystem::exists(std::filesystem::path(PB_SOURCE_DIR) /
                                 "assets/StreamingAssets/pack1/marker008.etd")) {
        GTEST_SKIP() << "no target files in assets/StreamingAssets";
    }
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;
    auto input = engine::InputScript::Parse(script);
    ASSERT_TRUE(input.Ok()) << input.ErrorText();
    world.GetService<engine::Input>().AddSource(&input.Value());
    ASSERT_TRUE(world.GetService<device::CameraService>().LoadScript(script).Ok());

    app::BuildMainScene(world);
    headless.StepSeconds(5.0);
    ASSERT_NE(world.Find("UICanvasHUD"), nullptr) << "the HUD is up";
    ASSERT_EQ(world.Find("UICanvasInstructions"), nullptr) << "the instructions are left";
    ASSERT_NE(world.Find("ARContent"), nullptr) << "the page's scene is on the page";
    headless.Step(SettleFrames);

    long allocations = 0;
    std::string where;
    {
        pbtest::ThreadAllocations count;
        headless.Step(CountedFrames);
        allocations = count.Count();
        where = count.Where();
    }
    EXPECT_EQ(allocations, 0) << "allocations in " << CountedFrames << " steady frames\n" << where;
    bool tracked = false;
    for (auto* t : world.FindComponents<app::ImageTargetController>(true)) {
        tracked = tracked || t->IsTracked();
    }
    EXPECT_TRUE(tracked) << "the page stays tracked throughout";
    ASSERT_NE(world.Find("ARContent"), nullptr);
    bool bent = false;
    for (auto* plane : world.FindComponents<engine::PagePlane>(true)) {
        bent = bent || !plane->bend.Flat();
    }
    EXPECT_EQ(bent, curled) << "the page's scene lies as the page does";
}

INSTANTIATE_TEST_SUITE_P(Pages, SteadyFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Curled" : "Flat"; });

} // namespace
