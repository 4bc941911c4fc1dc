// The lights demo page: every family of lights, effects and decorations comes from the template
// by type name and works once the page is placed.
#include "app/page_behaviours/Cloud.hpp"
#include "app/page_behaviours/FloorLight.hpp"
#include "app/page_behaviours/VFXController.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

class LightShowDemo : public pbtest::WorldTest {
  protected:
    engine::SceneObject* page = nullptr;

    void SetUp() override {
        app::Cloud::positions.clear();
        auto& assets = world.GetService<engine::Assets>();
        assets.SetRoot(PB_SOURCE_DIR "/assets");
        auto scene = assets.LoadTemplate("Prefabs/ARContent/LightShowDemo");
        ASSERT_TRUE(scene.Ok()) << scene.ErrorText();
        page = engine::Instantiate(world, **scene);
    }
    int ActiveChildren(const char* path) const {
        int n = 0;
        for (engine::SceneObject* c : page->FindChild(path)->Children()) {
            n += c->ActiveSelf() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LightShowDemo, EveryFamilyRunsOnThePage) {
    world.GetService<engine::Input>().SetAcceleration({0.5f, 0, -1});
    const float cloudStart = page->FindChild("Sky/Cloud_1")->GetTransform().localPosition.x;
    const float layerStart = page->FindChild("Hills/Layer2")->GetTransform().localPosition.x;
    std::set<int> lampCounts;
    bool sparkled = false;
    for (int i = 0; i < 300; ++i) {
        Step();
        lampCounts.insert(ActiveChildren("LampRow"));
        auto* burst =
            page->FindChild("Wand/Sparkles/Burst")->GetComponent<engine::ParticleSystem>();
        sparkled = sparkled || burst->ParticleCount() > 0;
    }
    // Lamps: all on, all off and a running light in between.
    EXPECT_TRUE(lampCounts.contains(0));
    EXPECT_TRUE(lampCounts.contains(12));
    // Floor: a light of its own on every one of the 36 tiles.
    int tileLights = 0;
    for (engine::SceneObject* tile : page->FindChild("DanceFloor")->Children()) {
        tileLights += tile->ChildCount() == 1 && tile->Child(0)->GetComponent<engine::Light>();
    }
    EXPECT_EQ(tileLights, 36);
    // Effects: the animation started the sparkles and fed the portal's glow.
    EXPECT_TRUE(sparkled);
    auto* portal = page->FindChild("Wand/Portal")->GetComponent<engine::MeshRenderer>();
    EXPECT_GT(portal->SharedMaterials()[0]->GetFloat("Glow"), 0.1f);
    // Clouds drift and are remembered; the furthest parallax layer followed the tilt.
    EXPECT_GT(page->FindChild("Sky/Cloud_1")->GetTransform().localPosition.x, cloudStart);
    EXPECT_EQ(app::Cloud::positions.size(), 3u);
    EXPECT_GT(page->FindChild("Hills/Layer2")->GetTransform().localPosition.x, layerStart);
}

// Steady frames of the page allocate nothing: the shows keep starting routines, on kept frames.
TEST_F(LightShowDemo, SteadyFramesAllocateNothing) {
    // One whole floor cycle (about 13 s) to warm up, then another one counted.
    headless.StepSeconds(14);
    long allocations = 0;
    std::string where;
    {
        pbtest::ThreadAllocations count;
        headless.StepSeconds(14);
        allocations = count.Count();
        where = count.Where();
    }
    EXPECT_EQ(allocations, 0) << where;
}

} // namespace
