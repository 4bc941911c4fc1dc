// The renderer's two costs that matter on a phone-sized screen: composing one 540x960 frame
// (camera picture scaled to cover, page sprites, a screen of widgets) and writing a photo.
#include "device/gallery/Gallery.hpp"
#include "device/gallery/MediaStore.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using namespace engine;

// Smooth shapes with sensor noise: what a camera sees of a printed page.
std::shared_ptr<Texture> CameraPicture(int w, int h, PixelFormat f, unsigned seed) {
    auto t = std::make_shared<Texture>(w, h, f);
    std::mt19937 rng(seed);
    int ch = t->Channels();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = t->Row(y);
        for (int x = 0; x < w; ++x) {
            float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
            float base[3] = {120 + 80 * std::sin(u * 7 + v * 3), 110 + 70 * std::cos(v * 9 - u * 2),
                             90 + 60 * std::sin((u + v) * 5)};
            for (int c = 0; c < 3; ++c) {
                int n = static_cast<int>(rng() % 7) - 3;
                row[x * ch + c] =
                    static_cast<uint8_t>(std::clamp(static_cast<int>(base[c]) + n, 0, 255));
            }
            if (ch == 4) {
                float dx = u - 0.5f, dy = v - 0.5f;
                row[x * ch + 3] = dx * dx + dy * dy < 0.2f ? 255 : 0;
            }
        }
    }
    return t;
}

struct FrameScene {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    Camera* camera = nullptr;

    // parts: 1 the camera picture, 2 the sprites, 4 the widgets; 8 turns the sprites.
    explicit FrameScene(int parts = 7) {
        world.GetService<Screen>().SetSize(540, 960);
        SceneObject* cam = world.CreateObject("ARCamera");
        cam->SetTag("MainCamera");
        cam->GetTransform().localPosition = {0, 0, -10};
        camera = cam->AddComponent<Camera>();
        if (parts & 1) {
            camera->backgroundTexture = CameraPicture(640, 480, PixelFormat::RGB24, 7);
        }

        auto spriteTexture = CameraPicture(128, 128, PixelFormat::RGBA32, 9);
        for (int i = 0; i < ((parts & 2) ? 20 : 0); ++i) {
            SceneObject* o = world.CreateObject("Sprite" + std::to_string(i));
            o->GetTransform().localPosition = {static_cast<float>(i % 5) - 2,
                                               static_cast<float>(i / 5) - 1.5f,
                                               static_cast<float>(i % 3)};
            if (parts & 8) {
                o->GetTransform().SetLocalEulerAngles({0, 0, static_cast<float>(i * 17)});
            }
            auto* sr = o->AddComponent<SpriteRenderer>();
            sr->sprite = std::make_shared<Sprite>();
            sr->sprite->texture = spriteTexture;
            sr->sprite->rect = {0, 0, 128, 128};
        }

        SceneObject* canvasObject = world.CreateObject("UICanvasHUD");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>();
        auto buttonTexture = CameraPicture(96, 96, PixelFormat::RGBA32, 11);
        for (int i = 0; i < ((parts & 4) ? 15 : 0); ++i) {
            SceneObject* o = world.CreateObject("Widget" + std::to_string(i), canvasObject);
            auto* rt = o->AddComponent<RectTransform>();
            rt->anchoredPosition = {static_cast<float>(i % 3) * 170 - 170,
                                    static_cast<float>(i / 3) * 170 - 340};
            rt->sizeDelta = {150, 90};
            auto* img = o->AddComponent<Image>();
            img->sprite = std::make_shared<Sprite>();
            img->sprite->texture = buttonTexture;
            img->sprite->rect = {0, 0, 96, 96};
            o->AddComponent<Button>();
            SceneObject* label = world.CreateObject("Label", o);
            auto* lrt = label->AddComponent<RectTransform>();
            lrt->anchorMin = {0, 0};
            lrt->anchorMax = {1, 1};
            lrt->sizeDelta = {};
            auto* text = label->AddComponent<Text>();
            text->text = "Button <b>" + std::to_string(i) + "</b>";
            text->fontSize = 22;
            text->alignment = TextAnchor::MiddleCenter;
        }
        headless.Step();
    }
};

void BM_ComposeFrame(benchmark::State& state) {
    FrameScene scene(static_cast<int>(state.range(0)));
    Renderer& renderer = scene.world.GetService<Renderer>();
    for (auto _ : state) {
        if (scene.camera->backgroundTexture) {
            scene.camera->backgroundTexture->version++; // a new camera frame every frame
        }
        renderer.RenderFrame();
        benchmark::DoNotOptimize(renderer.Frame().pixels.data());
    }
}
// 7: the whole frame; 1, 2, 4: the camera picture, the sprites, the widgets alone; +8: the
// sprites turned about the view axis (drawn through the full map each frame).
BENCHMARK(BM_ComposeFrame)
    ->Arg(7)
    ->Arg(15)
    ->Arg(1)
    ->Arg(2)
    ->Arg(10)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

std::shared_ptr<Texture> Photo() {
    static std::shared_ptr<Texture> photo = [] {
        FrameScene scene;
        scene.camera->targetTexture = RenderTexture::Create(540, 960, 24);
        scene.camera->Render();
        return std::make_shared<Texture>(scene.camera->targetTexture->ReadPixels());
    }();
    return photo;
}

void BM_PhotoReadBackAndEncode(benchmark::State& state) {
    FrameScene scene;
    scene.camera->targetTexture = RenderTexture::Create(540, 960, 24);
    scene.camera->Render();
    size_t bytes = 0;
    for (auto _ : state) {
        Texture photo = scene.camera->targetTexture->ReadPixels();
        auto png = EncodePng(photo);
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PhotoReadBackAndEncode)->Unit(benchmark::kMillisecond);

void BM_PhotoEncodeOnly(benchmark::State& state) {
    auto photo = Photo();
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = EncodePng(*photo, {static_cast<int>(state.range(0)), PngFilter::Up});
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PhotoEncodeOnly)->Arg(1)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_PhotoLibpngLevel6(benchmark::State& state) {
    auto photo = Photo();
    size_t bytes = 0;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(photo->width);
        image.height = static_cast<png_uint_32>(photo->height);
        image.format = PNG_FORMAT_RGB;
        // NOTE: the simplified writer uses zlib's default level 6 and libpng's default filters.
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, photo->pixels.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, photo->pixels.data(), 0, nullptr);
        bytes = size;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PhotoLibpngLevel6)->Unit(benchmark::kMillisecond);

// A photo as the photo button takes it: the AR camera renders once into a screen-sized target,
// the target is read back as RGB, encoded and written to the gallery folder through a
// temporary file that is flushed to the disk and renamed. Arg 0: the photo encoder; 1: libpng
// at its default level, for comparison.
void BM_PhotoCaptureToFile(benchmark::State& state) {
    FrameScene scene;
    pbtest::TempFolder folder;
    const std::string file = (folder / "MyPictureBook_2024-05-01_15-04-07.png").string();
    size_t bytes = 0;
    for (auto _ : state) {
        auto target = RenderTexture::Create(540, 960, 24);
        scene.camera->targetTexture = target;
        Texture photo(target->width, target->height, PixelFormat::RGB24);
        scene.camera->Render();
        target->ReadPixels(photo, 0, 0, target->width, target->height, 0, 0);
        scene.camera->targetTexture = nullptr;
        std::vector<uint8_t> png;
        if (state.range(0) == 0) {
            png = std::move(EncodePng(photo).Value());
        } else {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(photo.width);
            image.height = static_cast<png_uint_32>(photo.height);
            image.format = PNG_FORMAT_RGB;
            png_alloc_size_t size = 0;
            png_image_write_to_memory(&image, nullptr, &size, 0, photo.pixels.data(), 0, nullptr);
            png.resize(size);
            png_image_write_to_memory(&image, png.data(), &size, 0, photo.pixels.data(), 0,
                                      nullptr);
            png.resize(size);
        }
        if (!device::WriteFileDurably(file, png)) {
            state.SkipWithError("cannot write the photo");
            return;
        }
        bytes = png.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PhotoCaptureToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What one press of save costs the main thread once the photo is encoded: the gallery file
// (flushed and renamed), the recently used list, and a media store entry with its own copy.
void BM_PhotoSaveToGallery(benchmark::State& state) {
    pbtest::HeadlessWorld headless;
    auto png = EncodePng(*Photo());
    auto& gallery = headless.world.GetService<device::Gallery>();
    auto& store = headless.world.GetService<device::MediaStore>();
    const auto file = gallery.DesktopPath("/storage/emulated/0/DCIM/photo.png");
    for (auto _ : state) {
        if (!gallery.SavePicture(file, *png, "image/png") ||
            !store.InsertImage({*png, 540, 960}, "photo.png", "Description")) {
            state.SkipWithError("cannot save the photo");
            return;
        }
    }
}
BENCHMARK(BM_PhotoSaveToGallery)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
