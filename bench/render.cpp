// The renderer's costs that matter on a phone-sized screen: composing one 540x960 frame
// (camera picture scaled to cover, page sprites, a screen of widgets), writing a photo, and the
// page scenes: the demo scene over a camera picture of a tilted page, the lights page (a dance
// floor, a light show and a particle effect), particles, raycasts and trigger steps; and the book's
// own pages: each page's scene composed over the camera picture, and a page's start (its template
// loaded, made and drawn once). Run on one core (taskset -c N); OpenCV's warps are kept to one
// thread.
#include "app/RegisterTypes.hpp"
#include "app/ar/EasyARLoadARContentCommand.hpp"
#include "device/RegisterTypes.hpp"
#include "device/gallery/Gallery.hpp"
#include "device/gallery/MediaStore.hpp"
#include "engine/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/DurableFile.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/render/PageStage.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <png.h>

#include <cmath>
#include <cstdio>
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
        if (!engine::WriteFileDurably(file, png)) {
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
// --- page scenes ------------------------------------------------------------------------------

// Heap allocations of this thread inside the timed loop (malloc and its kin: Cairo's and
// OpenCV's too), per iteration.
class Allocations {
  public:
    explicit Allocations(benchmark::State& state) : state_(state) {}
    ~Allocations() {
        state_.counters["allocs_per_iter"] =
            static_cast<double>(count_.Count()) /
            static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
    }

  private:
    benchmark::State& state_;
    pbtest::ThreadAllocations count_;
};

// The demo page scene on a camera picture of a tilted page, 540 x 960, settled for a second.
struct PageSceneBench {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    pbtest::PageStage stage;

    explicit PageSceneBench(bool withScene) {
        engine::RegisterTypes();
        cv::setNumThreads(1);
        const std::string source = PB_SOURCE_DIR;
        world.GetService<Assets>().SetRoot(source + "/assets");
        stage = pbtest::MakePageStage(world, 540, 960, source + "/assets/book/pack1/marker008.png");
        if (withScene) {
            auto scene = world.GetService<Assets>().LoadTemplate("Prefabs/ARContent/PageSceneDemo");
            if (scene.Ok()) {
                Instantiate(world, **scene)->SetParent(stage.page, false);
            }
        }
        headless.StepSeconds(1.0);
        world.GetService<Renderer>().RenderFrame(); // caches warm
    }
};

// 1: the demo scene over the camera picture; 0: the camera picture alone.
void BM_PageSceneCompose(benchmark::State& state) {
    PageSceneBench bench(state.range(0) != 0);
    Renderer& renderer = bench.world.GetService<Renderer>();
    Allocations count(state);
    for (auto _ : state) {
        bench.stage.frame->version++; // a new camera frame every frame
        renderer.RenderFrame();
        benchmark::DoNotOptimize(renderer.Frame().pixels.data());
    }
}
BENCHMARK(BM_PageSceneCompose)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A steady frame of the demo scene without drawing: updates, particles, fixed steps with the
// collision world, animation.
void BM_PageSceneStep(benchmark::State& state) {
    PageSceneBench bench(true);
    Allocations count(state);
    for (auto _ : state) {
        bench.headless.Step();
    }
}
BENCHMARK(BM_PageSceneStep)->Unit(benchmark::kMicrosecond);

// The book's pages in the loader's order.
std::string BookPage(int64_t index) {
    char name[32];
    if (index == 0) {
        return "ARmerker0";
    }
    if (index == 1) {
        return "game_sound";
    }
    if (index <= 18) {
        std::snprintf(name, sizeof name, "marker%03d", static_cast<int>(index - 1));
    } else {
        std::snprintf(name, sizeof name, "Brightmoor_markers_%02d", static_cast<int>(index - 18));
    }
    return name;
}

// A book page's own scene on a camera picture of its tilted page, placed as the loader places
// content (its offset, page 17 three times as large).
struct BookPageBench {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    pbtest::PageStage stage;
    SceneObject* content = nullptr;
    std::string page;

    explicit BookPageBench(int64_t index) : page(BookPage(index)) {
        engine::RegisterTypes();
        device::RegisterTypes();
        app::RegisterTypes();
        cv::setNumThreads(1);
        const std::string source = PB_SOURCE_DIR;
        world.GetService<Assets>().SetRoot(source + "/assets");
        std::string pack = index < 19 ? "pack1" : "pack2";
        stage = pbtest::MakePageStage(world, 540, 960,
                                      source + "/assets/book/" + pack + "/" + page + ".png");
        content = world.CreateObject("ARContent");
        content->SetParent(stage.page, false);
        app::EasyARLoadARContentCommand loader;
        content->GetTransform().localPosition = loader.GetLocalPosition(page);
        if (page == "marker017") {
            content->GetTransform().localScale = {3, 3, 3};
        }
    }
    // The page's template loaded and made; false when it does not load.
    bool Start() {
        auto scene = world.GetService<Assets>().LoadTemplate("Prefabs/ARContent/Pages/" + page);
        if (!scene) {
            std::fprintf(stderr, "%s\n", scene.ErrorText().c_str());
            return false;
        }
        return Instantiate(world, **scene, content) != nullptr;
    }
};

// The page's scene over the camera picture, 540 x 960, a few seconds into its play; curled:
// flat up to a twentieth of its width right of its centre, then bending away at 2.5 per page
// width, as the tracker reports a curled page.
void ComposePage(benchmark::State& state, bool curled) {
    BookPageBench bench(state.range(0));
    if (!bench.Start()) {
        state.SkipWithError("the page's scene does not load");
        return;
    }
    bench.headless.StepSeconds(4.0);
    if (curled) {
        for (PagePlane* plane : bench.content->GetComponentsInChildren<PagePlane>()) {
            const float scale =
                plane->GetTransform().LocalToWorld().MultiplyVector({1, 0, 0}).Length() /
                bench.stage.page->GetTransform().LocalToWorld().MultiplyVector({1, 0, 0}).Length();
            plane->bend = {{1, 0}, 0.05f / scale, 2.5f * scale};
        }
    }
    Renderer& renderer = bench.world.GetService<Renderer>();
    renderer.RenderFrame(); // caches warm
    for (auto _ : state) {
        bench.stage.frame->version++;
        renderer.RenderFrame();
        benchmark::DoNotOptimize(renderer.Frame().pixels.data());
    }
    state.SetLabel(bench.page);
}

void BM_BookPageCompose(benchmark::State& state) {
    ComposePage(state, false);
}
BENCHMARK(BM_BookPageCompose)->DenseRange(0, 36)->Unit(benchmark::kMillisecond);

// The same flat (second argument 0) and curled (1).
void BM_BentPageCompose(benchmark::State& state) {
    ComposePage(state, state.range(1) != 0);
}
BENCHMARK(BM_BentPageCompose)
    ->ArgsProduct({{0, 9, 20, 21, 36}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

enum class Prepared { No, AtOnce, Ready };

// A page's start: its template read, made, one frame stepped and drawn. Without preparing,
// nothing is cached; else its assets were prepared in the background when the page was found,
// as the content loader has them, and either the loader's frames of asynchronous loading let
// the preparation end (Ready) or the page's frame comes at once, waiting for what is left.
void PageStart(benchmark::State& state, Prepared prepared) {
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BookPageBench>(state.range(0));
        Assets& assets = bench->world.GetService<Assets>();
        if (prepared != Prepared::No) {
            assets.PrepareTemplateAssets("Prefabs/ARContent/Pages/" + bench->page);
        }
        if (prepared == Prepared::Ready) {
            assets.FinishPreparing();
        }
        state.ResumeTiming();
        if (!bench->Start()) {
            state.SkipWithError("the page's scene does not load");
            return;
        }
        bench->headless.Step();
        bench->world.GetService<Renderer>().RenderFrame();
        state.PauseTiming();
        state.SetLabel(bench->page);
        bench.reset();
        state.ResumeTiming();
    }
}
void BM_BookPageStart(benchmark::State& state) {
    PageStart(state, Prepared::No);
}
BENCHMARK(BM_BookPageStart)->DenseRange(0, 36)->Unit(benchmark::kMillisecond)->Iterations(5);
// Second argument 1: the preparation had the loader's frames; 0: the page's frame came at once.
void BM_BookPageStartPrepared(benchmark::State& state) {
    PageStart(state, state.range(1) != 0 ? Prepared::Ready : Prepared::AtOnce);
}
BENCHMARK(BM_BookPageStartPrepared)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 36, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The lights page cut to its measured case: a 6 x 6 dance floor with a light per tile, a light
// show of 12 lamps (each with its light) and a particle effect, over the camera picture of a
// tilted page, 540 x 960. With `whole` the full demo page (seven more lamps, beacons, a spot,
// clouds and parallax cards). Settled 1.5 s: the floor's lights are all on, the effect is playing.
struct LightShowBench {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    pbtest::PageStage stage;

    explicit LightShowBench(bool whole) {
        engine::RegisterTypes();
        app::RegisterTypes();
        cv::setNumThreads(1);
        const std::string source = PB_SOURCE_DIR;
        world.GetService<Assets>().SetRoot(source + "/assets");
        stage = pbtest::MakePageStage(world, 540, 960, source + "/assets/book/pack1/marker008.png");
        auto scene = world.GetService<Assets>().LoadTemplate("Prefabs/ARContent/LightShowDemo");
        if (!scene.Ok()) {
            return;
        }
        SceneObject* page = Instantiate(world, **scene);
        page->SetParent(stage.page, false);
        if (!whole) {
            for (const char* extra : {"FlashRow", "Beacons", "StarSpot", "Sky", "Hills"}) {
                world.DestroyImmediate(page->FindChild(extra));
            }
        }
        headless.StepSeconds(1.5);
        world.GetService<Renderer>().RenderFrame(); // caches warm
    }
};

// 0: the measured case; 1: the whole lights page.
void BM_LightShowCompose(benchmark::State& state) {
    LightShowBench bench(state.range(0) != 0);
    Renderer& renderer = bench.world.GetService<Renderer>();
    state.counters["lights"] = static_cast<double>(bench.world.FindComponents<Light>().size());
    Allocations count(state);
    for (auto _ : state) {
        bench.stage.frame->version++;
        renderer.RenderFrame();
        benchmark::DoNotOptimize(renderer.Frame().pixels.data());
    }
}
BENCHMARK(BM_LightShowCompose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Frames of the measured case without drawing: the show's and the floor's routines, the
// particles, the animation.
void BM_LightShowStep(benchmark::State& state) {
    LightShowBench bench(false);
    Allocations count(state);
    for (auto _ : state) {
        bench.headless.Step();
    }
}
BENCHMARK(BM_LightShowStep)->Unit(benchmark::kMicrosecond);

void BM_ParticlesAdvance(benchmark::State& state) {
    pbtest::HeadlessWorld headless;
    SceneObject* o = headless.world.CreateObject("Sparks");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->maxParticles = 1000;
    ps->emissionEnabled = false;
    ps->startLifetime = {1e6f, 1e6f};
    ps->gravity = {0, -1, 0};
    ps->shape = EmitterShape::Sphere;
    ps->Emit(1000);
    Allocations count(state);
    for (auto _ : state) {
        ps->Simulate(1.0f / 60.0f);
        benchmark::DoNotOptimize(ps->Particles().data());
    }
    state.counters["particles"] = ps->ParticleCount();
}
BENCHMARK(BM_ParticlesAdvance)->Unit(benchmark::kMicrosecond);

// 100 boxes scattered before a camera; a ray through a screen point that hits one of them.
void BM_ScreenPointRaycast(benchmark::State& state) {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    world.GetService<Screen>().SetSize(540, 960);
    Camera* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = world.CreateObject("Box");
        o->GetTransform().localPosition = {u(rng) * 2, u(rng) * 3, 6 + u(rng) * 3};
        o->GetTransform().SetLocalEulerAngles({u(rng) * 90, u(rng) * 90, 0});
        o->GetTransform().localScale = {0.4f, 0.4f, 0.4f};
        o->AddComponent<BoxCollider>();
    }
    Physics& physics = world.GetService<Physics>();
    physics.Step();
    const Vec2 points[4] = {{270, 480}, {100, 300}, {400, 700}, {200, 850}};
    int hits = 0, k = 0;
    Allocations count(state);
    for (auto _ : state) {
        RaycastHit hit;
        hits += physics.Raycast(cam->ScreenPointToRay(points[k++ & 3]), hit, 10000);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenPointRaycast)->Unit(benchmark::kMicrosecond);

// Counts what it is told.
class TriggerCounter : public Component {
  public:
    long events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerStay(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};

// One fixed step of a collision world of 100 bodies: 10 trigger volumes, 90 balls moving
// through them (every ball moves every step).
void BM_TriggerStep(benchmark::State& state) {
    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 10; ++i) {
        SceneObject* o = world.CreateObject("Volume");
        o->GetTransform().localPosition = {u(rng) * 2, u(rng) * 2, 0};
        o->AddComponent<BoxCollider>()->isTrigger = true;
        o->AddComponent<TriggerCounter>();
    }
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 90; ++i) {
        SceneObject* o = world.CreateObject("Ball");
        o->GetTransform().localPosition = {u(rng) * 3, u(rng) * 3, u(rng) * 0.2f};
        o->AddComponent<SphereCollider>()->radius = 0.1f;
        balls.push_back(o);
    }
    Physics& physics = world.GetService<Physics>();
    physics.Step();
    float phase = 0;
    Allocations count(state);
    for (auto _ : state) {
        phase += 0.02f;
        for (size_t i = 0; i < balls.size(); ++i) {
            Vec3& p = balls[i]->GetTransform().localPosition;
            p.x += 0.05f * std::sin(phase + static_cast<float>(i));
            p.y += 0.05f * std::cos(phase * 1.3f + static_cast<float>(i));
        }
        physics.Step();
    }
    long events = 0;
    for (auto* c : world.FindComponents<TriggerCounter>()) {
        events += c->events;
    }
    state.counters["events_per_step"] =
        static_cast<double>(events) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_TriggerStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
