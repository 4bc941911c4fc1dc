#pragma once
// A page scene's stage for tests and benchmarks: a camera looking at a printed book page that
// lies tilted on a wooden table, and the picture that camera films (drawn here, as the
// synthetic camera would). The page object stands where the page is seen, in the tracker's
// target space (x right, y up the page, z into it; one unit the page's width).
#include "engine/assets/PngReader.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PerspectiveWarp.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/SurfaceCache.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <cairo.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace pbtest {

struct PageStage {
    engine::Camera* camera = nullptr;
    engine::SceneObject* page = nullptr;
    std::shared_ptr<engine::Texture> frame;
};

constexpr float PageHeight = 1131.0f / 800.0f;

// The stage at `width` x `height` pixels with the page picture `pagePng`, `tilt` degrees from
// facing the camera (its top edge away), `distance` from it.
inline PageStage MakePageStage(engine::World& world, int width, int height,
                               const std::string& pagePng, float tilt = 38,
                               float distance = 1.75f) {
    using namespace engine;
    world.GetService<Screen>().SetSize(width, height);
    PageStage stage;
    SceneObject* cam = world.CreateObject("ARCamera");
    cam->SetTag("MainCamera");
    stage.camera = cam->AddComponent<Camera>();
    stage.camera->nearClipPlane = 0.05f;
    stage.page = world.CreateObject("ImageTarget");
    stage.page->GetTransform().localPosition = {0.04f, -0.08f, distance};
    stage.page->GetTransform().SetLocalEulerAngles({tilt, -6, 4});

    // The table: warm planks with a grain, lit from above.
    RenderTexture picture(width, height);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, picture.Stride());
    cairo_t* cr = cairo_create(s);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0, 1);
    double plank = width / 3.2;
    for (int i = 0; i * plank < width + plank; ++i) {
        double x = i * plank - plank * 0.4;
        double shade = 0.9 + 0.2 * u(rng);
        cairo_pattern_t* wood = cairo_pattern_create_linear(x, 0, x + plank, 0);
        cairo_pattern_add_color_stop_rgb(wood, 0, 0.55 * shade, 0.34 * shade, 0.2 * shade);
        cairo_pattern_add_color_stop_rgb(wood, 0.5, 0.66 * shade, 0.43 * shade, 0.26 * shade);
        cairo_pattern_add_color_stop_rgb(wood, 1, 0.52 * shade, 0.32 * shade, 0.19 * shade);
        cairo_rectangle(cr, x, 0, plank, height);
        cairo_set_source(cr, wood);
        cairo_fill(cr);
        cairo_pattern_destroy(wood);
        for (int g = 0; g < 14; ++g) {
            double gx = x + u(rng) * plank, sway = (u(rng) - 0.5) * plank * 0.3;
            cairo_move_to(cr, gx, 0);
            cairo_curve_to(cr, gx + sway, height * 0.3, gx - sway, height * 0.7, gx + sway * 0.5,
                           height);
            cairo_set_source_rgba(cr, 0.3, 0.17, 0.08, 0.08 + 0.1 * u(rng));
            cairo_set_line_width(cr, 1 + 2.5 * u(rng));
            cairo_stroke(cr);
        }
        cairo_rectangle(cr, x - 1.5, 0, 3, height);
        cairo_set_source_rgba(cr, 0.2, 0.1, 0.05, 0.5);
        cairo_fill(cr);
    }
    cairo_pattern_t* light = cairo_pattern_create_radial(width * 0.45, height * 0.35, 0,
                                                         width * 0.45, height * 0.35, height * 0.8);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.95, 0.8, 0.18);
    cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);

    // Where the page's corners are seen: top-left, top-right, bottom-left, bottom-right.
    auto seen = [&](float x, float y) {
        Vec3 p =
            stage.camera->WorldToScreenPoint(stage.page->GetTransform().TransformPoint({x, y, 0}));
        return Vec2{p.x, static_cast<float>(height) - p.y};
    };
    const float hw = 0.5f, hh = PageHeight / 2;
    std::array<Vec2, 4> corners{seen(-hw, hh), seen(hw, hh), seen(-hw, -hh), seen(hw, -hh)};
    // A soft shadow under the page, then the page.
    for (int k = 6; k >= 1; --k) {
        float grow = 0.012f * static_cast<float>(k);
        Vec2 a = seen(-hw - grow, hh + grow), b = seen(hw + grow, hh + grow),
             c = seen(hw + grow, -hh - grow * 2), d = seen(-hw - grow, -hh - grow * 2);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, c.x, c.y);
        cairo_line_to(cr, d.x, d.y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.12, 0.06, 0.02, 0.09);
        cairo_fill(cr);
    }
    auto paper = ReadPngFile(pagePng);
    if (paper.Ok()) {
        cairo_surface_t* image = SurfaceCache::Convert(*paper.Value());
        PerspectiveWarp warp;
        warp.Draw(cr, image,
                  {0, 0, static_cast<float>(paper.Value()->width),
                   static_cast<float>(paper.Value()->height)},
                  corners, {static_cast<float>(width), static_cast<float>(height)}, 1);
        cairo_surface_destroy(image);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    stage.frame = std::make_shared<Texture>(picture.ReadPixels());
    stage.camera->backgroundTexture = stage.frame;
    return stage;
}

} // namespace pbtest
