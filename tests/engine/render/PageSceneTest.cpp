// The demo page scene (every piece of a page scene: cards, solids, a lit floor of nine tiles
// with a light each, a spot light with a cookie, a projector, particles, a text) on a camera
// picture of a tilted page, drawn headless against a reviewed picture.
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Renderer.hpp"
#include "tests/engine/render/PageStage.hpp"
#include "tests/engine/render/ReferencePicture.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

const std::string Source = PB_SOURCE_DIR;

TEST(PageSceneTest, TheDemoSceneOnATiltedPageMatchesTheReviewedPicture) {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    Assets& assets = world.GetService<Assets>();
    assets.SetRoot(Source + "/assets");
    pbtest::PageStage stage =
        pbtest::MakePageStage(world, 360, 640, Source + "/assets/book/pack1/marker008.png");
    auto scene = assets.LoadTemplate("Prefabs/ARContent/PageSceneDemo");
    ASSERT_TRUE(scene.Ok()) << scene.ErrorText();
    SceneObject* content = Instantiate(world, **scene);
    content->SetParent(stage.page, false);
    EXPECT_EQ(world.FindComponents<Light>().size(), 11u) << "sun, spot and nine tile lights";
    headless.StepSeconds(1.5); // the sparkles rise
    Renderer& renderer = world.GetService<Renderer>();
    renderer.RenderFrame();
    Texture frame = renderer.ReadFrame();

    pbtest::ExpectMatchesPicture(frame, Source + "/tests/engine/render/data/PageScene.png",
                                 {.mean = 1.0, .farOneIn = 500});
}

} // namespace
