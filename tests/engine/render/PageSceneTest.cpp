// The demo page scene (every piece of a page scene: cards, solids, a lit floor of nine tiles
// with a light each, a spot light with a cookie, a projector, particles, a text) on a camera
// picture of a tilted page, drawn headless against a reviewed picture. PB_UPDATE_REFERENCE=1
// rewrites the picture (look at it before committing it).
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "tests/engine/render/PageStage.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace engine;

const std::string Source = PB_SOURCE_DIR;

Texture ReadReference(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    Texture out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out =
        Texture(static_cast<int>(image.width), static_cast<int>(image.height), PixelFormat::RGB24);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        return {};
    }
    return out;
}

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

    std::string reference = Source + "/tests/engine/render/data/PageScene.png";
    if (std::getenv("PB_UPDATE_REFERENCE")) {
        ASSERT_TRUE(WritePng(frame, reference).Ok());
    }
    Texture expected = ReadReference(reference);
    ASSERT_EQ(expected.pixels.size(), frame.pixels.size()) << reference;
    // NOTE: font rasterising may differ by a shade between library versions; the rest may not.
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        int d = std::abs(int(frame.pixels[i]) - int(expected.pixels[i]));
        total += d;
        far += d > 64;
    }
    double mean = static_cast<double>(total) / static_cast<double>(frame.pixels.size());
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(far, static_cast<int>(frame.pixels.size() / 500));
}

} // namespace
