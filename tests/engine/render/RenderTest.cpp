/*
 * Checks the PNG encoder and the renderer by their output bytes. Encoded pictures are read back
 * through libpng and compared with their source, while scenes built in a headless world are drawn
 * and single pixels, column heights or a whole stored picture are examined. Drawing takes two
 * paths: a camera with a target texture is rendered alone and read from that texture, and the
 * screen is drawn by the renderer's frame and read back from it. Screen tests set the screen size
 * first, since projection, canvas hits and pixel positions all depend on it.
 */
#include "engine/assets/Assets.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "tests/engine/render/ReferencePicture.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace engine;

// Built from a compile-time source path, so the data is found whatever folder the tests are
// started in.
const std::string DataDir = std::string(PB_SOURCE_DIR) + "/tests/engine/render/data";

// The fixed seed makes the picture the same on every run, so a failure can be repeated. The sum
// can reach 255 + 8 = 263, which the cast wraps to 7; those wraps and the ramp's restart give the
// hard edges.
Texture Noise(int w, int h, PixelFormat f, unsigned seed) {
    Texture t(w, h, f);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < t.pixels.size(); ++i) {
        // Smooth ramps with noise, like a camera picture, plus hard edges.
        t.pixels[i] = static_cast<uint8_t>((i / 7) % 256 + (rng() % 9));
    }
    return t;
}

TEST(PngEncoder, FilesReadBackIdenticalThroughLibpng) {
    struct Case {
        int w, h;
        PixelFormat format;
        PngFilter filter;
        int level;
    };
    // Between them the cases use all five PNG row filters and both pixel formats. Rows of 17 RGB
    // pixels are 51 bytes, not a multiple of four, so padding by mistake would show; the 1x1
    // picture has no left or upper neighbour for a filter to use.
    for (const Case& c : {Case{17, 9, PixelFormat::RGB24, PngFilter::Up, 2},
                          Case{17, 9, PixelFormat::RGB24, PngFilter::Paeth, 6},
                          Case{33, 5, PixelFormat::RGBA32, PngFilter::Sub, 1},
                          Case{8, 8, PixelFormat::RGBA32, PngFilter::Average, 12},
                          Case{1, 1, PixelFormat::RGB24, PngFilter::None, 1},
                          Case{540, 96, PixelFormat::RGB24, PngFilter::Up, 2}}) {
        Texture t = Noise(c.w, c.h, c.format, static_cast<unsigned>(c.w * 31 + c.h));
        auto png = EncodePng(t, {c.level, c.filter});
        // Must stop the test on failure, because the result is dereferenced just below.
        ASSERT_TRUE(png.Ok()) << png.ErrorText();
        Texture back;
        ASSERT_TRUE(pbtest::ReadPng(*png, c.format, back)) << c.w << "x" << c.h;
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(back.height, c.h);
        EXPECT_EQ(back.pixels, t.pixels)
            << c.w << "x" << c.h << " filter " << static_cast<int>(c.filter);
    }
    // A texture with no pixels has to come back as an error, not as an empty file.
    EXPECT_FALSE(EncodePng(Texture{}).Ok());
}

TEST(PngEncoder, WritingToAMissingFolderFailsAndLeavesNothing) {
    Texture t = Noise(4, 4, PixelFormat::RGB24, 1);
    // The process id keeps test processes running at the same time out of each other's folder.
    std::string dir = ::testing::TempDir() + "/png_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // Writing here first shows that the folder itself takes files, so the failure below comes from
    // the missing subfolder.
    EXPECT_TRUE(WritePng(t, dir + "/ok.png").Ok());
    EXPECT_TRUE(std::filesystem::exists(dir + "/ok.png"));
    Status bad = WritePng(t, dir + "/missing/x.png");
    EXPECT_FALSE(bad.Ok());
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing/x.png.part"));
    std::filesystem::remove_all(dir);
}

class RenderTest : public pbtest::WorldTest {
  protected:
    // The camera gets no tag and no target; a test that needs the main camera or an off-screen
    // picture sets these itself.
    Camera* MakeCamera(const char* name, Vec3 position) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().localPosition = position;
        return o->AddComponent<Camera>();
    }
    Renderer& renderer = world.GetService<Renderer>();
};

TEST_F(RenderTest, CameraReadBackHasTheTargetsSizeInRgb) {
    Camera* cam = MakeCamera("ARCamera", {0, 0, -10});
    cam->backgroundColor = {0, 0, 1, 1};
    // Odd sizes give one exact middle pixel, column 18 of row 11, and rows of 111 bytes, so rows
    // padded to four bytes would miss the size checked below.
    cam->targetTexture = RenderTexture::Create(37, 23, 24);
    SceneObject* quad = world.CreateObject("Quad");
    auto* shape = quad->AddComponent<ShapeRenderer>();
    shape->color = {1, 0, 0, 1};
    shape->size = {1, 1};
    cam->Render();
    Texture photo = cam->targetTexture->ReadPixels();
    EXPECT_EQ(photo.width, 37);
    EXPECT_EQ(photo.height, 23);
    EXPECT_EQ(photo.format, PixelFormat::RGB24);
    ASSERT_EQ(photo.pixels.size(), 37u * 23u * 3u);
    const uint8_t* corner = photo.Row(0);
    EXPECT_EQ((std::array<int, 3>{corner[0], corner[1], corner[2]}),
              (std::array<int, 3>{0, 0, 255}));
    const uint8_t* centre = photo.Row(11) + 18 * 3;
    EXPECT_EQ((std::array<int, 3>{centre[0], centre[1], centre[2]}),
              (std::array<int, 3>{255, 0, 0}));
    // Behind the camera: not drawn.
    quad->GetTransform().localPosition = {0, 0, -20};
    cam->Render();
    photo = cam->targetTexture->ReadPixels();
    // Blue is 255 only where the background shows; the red quad would leave 0 here.
    EXPECT_EQ(photo.Row(11)[18 * 3 + 2], 255);
}

TEST_F(RenderTest, BackgroundTextureCoversTheTargetAndFollowsNewFrames) {
    Camera* cam = MakeCamera("ARCamera", {});
    cam->targetTexture = RenderTexture::Create(8, 8);
    auto frame = std::make_shared<Texture>(4, 2, PixelFormat::RGB24);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = frame->Row(y) + x * 3;
            p[0] = x < 2 ? 255 : 0; // red left, blue right
            p[2] = x < 2 ? 0 : 255;
        }
    }
    // Target columns 0 to 3 show frame column 1 and columns 4 to 7 show frame column 2, as four of
    // the 16 scaled columns are cut from each side.
    cam->backgroundTexture = frame;
    cam->Render();
    Texture out = cam->targetTexture->ReadPixels();
    // Scaled by 4 to cover 8 rows, so the 16 columns are cut to the middle 8.
    EXPECT_EQ(out.Row(4)[0], 255);
    EXPECT_EQ(out.Row(4)[7 * 3 + 2], 255);
    frame->Row(1)[0] = 0; // the camera's next frame: nothing red at the left any more
    frame->Row(1)[3] = 0;
    frame->Row(0)[0] = 0;
    frame->Row(0)[3] = 0;
    // The texture is edited in place, so the camera still holds the same pointer; the raised
    // version is what marks its pixels as new.
    frame->version++;
    cam->Render();
    out = cam->targetTexture->ReadPixels();
    EXPECT_EQ(out.Row(4)[0], 0);
}

TEST_F(RenderTest, ImageShowsItsSpritesPartOfAnAtlasTinted) {
    world.GetService<Screen>().SetSize(20, 20);
    auto atlas = std::make_shared<Texture>(4, 1, PixelFormat::RGBA32);
    const uint8_t colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int x = 0; x < 4; ++x) {
        std::copy(colours[x], colours[x] + 4, atlas->Row(0) + x * 4);
    }
    SceneObject* canvas = world.CreateObject("UICanvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    struct Case {
        Rect rect;
        Color color;
        std::array<int, 3> expected;
    };
    // The first case picks the green texel and leaves it untinted. The second picks the white
    // texel, so the red result can come only from the tint.
    for (const Case& c : {Case{{1, 0, 1, 1}, Color::White(), {0, 255, 0}},
                          Case{{3, 0, 1, 1}, {1, 0, 0, 1}, {255, 0, 0}}}) {
        SceneObject* o = world.CreateObject("Picture", canvas);
        o->AddComponent<RectTransform>()->sizeDelta = {10, 10};
        auto* image = o->AddComponent<Image>();
        image->sprite = std::make_shared<Sprite>();
        image->sprite->texture = atlas;
        image->sprite->rect = c.rect;
        image->color = c.color;
        renderer.RenderFrame();
        Texture frame = renderer.ReadFrame();
        const uint8_t* p = frame.Row(10) + 10 * 3;
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), c.expected);
        // Removed so that the next case's picture is the only one on the canvas.
        world.DestroyImmediate(o);
    }
}

TEST_F(RenderTest, ASlantedSpriteIsDrawnInTruePerspective) {
    Camera* cam = MakeCamera("ARCamera", {0, 0, -2});
    cam->backgroundColor = {0, 0, 0, 1};
    cam->targetTexture = RenderTexture::Create(100, 100);
    auto red = std::make_shared<Texture>(8, 8, PixelFormat::RGBA32);
    for (size_t i = 0; i < red->pixels.size(); i += 4) {
        red->pixels[i] = red->pixels[i + 3] = 255;
    }
    SceneObject* page = world.CreateObject("Page");
    // Turned by 60 degrees, the square's side edges lie 0.5 * sin 60 = 0.433 nearer and farther
    // than its middle, at depths of about 1.57 and 2.43. Their heights should then differ by a
    // factor of about 1.55, well over the 1.3 asked for; without perspective they would be equal.
    page->GetTransform().SetLocalEulerAngles({0, 60, 0});
    auto* sr = page->AddComponent<SpriteRenderer>();
    sr->sprite = std::make_shared<Sprite>();
    sr->sprite->texture = red;
    sr->sprite->rect = {0, 0, 8, 8};
    sr->sprite->pixelsPerUnit = 8; // one unit square
    cam->Render();
    Texture out = cam->targetTexture->ReadPixels();
    // Red pixels in each column; the nearer edge of the slanted square stands taller.
    std::vector<int> heights;
    for (int x = 0; x < 100; ++x) {
        int h = 0;
        for (int y = 0; y < 100; ++y) {
            h += out.Row(y)[x * 3] > 128;
        }
        if (h > 0) {
            heights.push_back(h);
        }
    }
    ASSERT_GT(heights.size(), 10u);
    // The outermost columns may be only partly covered, so the ones next to them are measured.
    // Taking the larger over the smaller makes the check independent of which side is nearer.
    float a = static_cast<float>(heights[1]), b = static_cast<float>(heights[heights.size() - 2]);
    EXPECT_GT(std::max(a, b) / std::min(a, b), 1.3f) << a << " vs " << b;
}

TEST_F(RenderTest, MainCameraAndItsRays) {
    Camera* other = MakeCamera("Other", {});
    Camera* main = MakeCamera("Main", {0, 1, -5});
    // The other camera was created first, so finding this one shows that the tag decides and not
    // the order of creation.
    main->Object().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(world), main);
    EXPECT_EQ(Camera::AllCameras(world).size(), 2u);
    world.GetService<Screen>().SetSize(200, 100);
    Ray ray = main->ScreenPointToRay({100, 50});
    EXPECT_NEAR(ray.direction.z, 1, 1e-5);
    // The point lies straight ahead of the camera, so it lands on the screen's middle, and z is
    // its distance: 5 - (-5) = 10.
    Vec3 p = main->WorldToScreenPoint({0, 1, 5});
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    EXPECT_NEAR(p.z, 10, 1e-3);
    // An off-centre point goes to the world and back, which would expose a scale or a sign that
    // differs between the two conversions.
    Vec3 back = main->ScreenToWorldPoint({150, 80, 10});
    Vec3 again = main->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 150, 1e-3);
    EXPECT_NEAR(again.y, 80, 1e-3);
    other->SetEnabled(false);
    EXPECT_EQ(Camera::AllCameras(world).size(), 1u);
}

TEST_F(RenderTest, WorldCanvasIsDrawnAndHitThroughTheMainCamera) {
    world.GetService<Screen>().SetSize(200, 100);
    Camera* cam = MakeCamera("Main", {0, 0, -10});
    cam->Object().SetTag("MainCamera");
    cam->backgroundColor = {0, 0, 0, 1};
    SceneObject* canvasObject = world.CreateObject("PagePanel");
    canvasObject->GetTransform().localScale = {0.01f, 0.01f, 0.01f};
    canvasObject->AddComponent<RectTransform>()->sizeDelta = {200, 100}; // 2 x 1 units
    canvasObject->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    SceneObject* panel = world.CreateObject("Panel", canvasObject);
    auto* rt = panel->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {};
    panel->AddComponent<Image>()->color = {0, 1, 0, 1};
    std::vector<RaycastResult> hits;
    EventSystem& events = world.GetService<EventSystem>();
    events.RaycastAll({100, 50}, hits);
    // Exactly one hit: the canvas object under the panel must not report itself as well.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, panel);
    // The same list is passed again, so this also requires that the earlier hit is cleared. The
    // canvas is 2 by 1 units seen from 10 away and covers only a small part of the middle, far
    // from this corner.
    events.RaycastAll({2, 2}, hits);
    EXPECT_TRUE(hits.empty());
    renderer.RenderFrame();
    Texture frame = renderer.ReadFrame();
    EXPECT_EQ(frame.Row(50)[100 * 3 + 1], 255); // the panel, green, in the middle
    EXPECT_EQ(frame.Row(2)[2 * 3 + 1], 0);      // the background at the corner
}

// A screen template drawn headless against a reviewed picture. PB_UPDATE_REFERENCE=1 rewrites
// the picture (look at it before committing it).
TEST_F(RenderTest, SmallScreenMatchesTheReviewedReference) {
    world.GetService<Screen>().SetSize(180, 320);
    Assets& assets = world.GetService<Assets>();
    assets.SetRoot(DataDir);
    auto tmpl = assets.LoadTemplate("SmallScreen");
    ASSERT_TRUE(tmpl.Ok()) << tmpl.ErrorText();
    Instantiate(world, **tmpl);
    Step();
    renderer.RenderFrame();
    Texture frame = renderer.ReadFrame();
    // Both sides are checked here because the picture comparison looks only at the number of
    // bytes, which a 320 by 180 frame would match too.
    ASSERT_EQ(frame.width, 180);
    ASSERT_EQ(frame.height, 320);

    // The frame has 180 * 320 * 3 = 172800 bytes, so fewer than 864 of them may be more than 64
    // off, and the mean difference must stay below 1.5.
    pbtest::ExpectMatchesPicture(frame, DataDir + "/SmallScreen.png",
                                 {.mean = 1.5, .farOneIn = 200});
}

} // namespace
