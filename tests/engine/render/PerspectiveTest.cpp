// Flat content on a page tilted 60 degrees away from the camera lands where the camera projects
// its corners: every edge within a pixel, row by row and column by column.
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace engine;

constexpr int Size = 320;
constexpr float Distance = 2.2f;

// Red coverage of a pixel, 0..1, on a black picture.
float Cover(const Texture& t, int x, int y) {
    return static_cast<float>(t.Row(y)[x * 3]) / 255.0f;
}

// Where the line at `at` (a row's or a column's centre) crosses the convex polygon, along the
// other axis; false when it misses.
bool Cross(const std::array<Vec2, 4>& p, float at, bool rows, float& lo, float& hi) {
    lo = std::numeric_limits<float>::max();
    hi = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < 4; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % 4];
        float a0 = rows ? a.y : a.x, b0 = rows ? b.y : b.x;
        float a1 = rows ? a.x : a.y, b1 = rows ? b.x : b.y;
        if ((at - a0) * (at - b0) <= 0 && a0 != b0) {
            float v = a1 + (b1 - a1) * (at - a0) / (b0 - a0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return lo < hi;
}

// The largest distance, over rows and columns at least two pixels from a corner, between where
// the drawn region's edges are (from its coverage) and where the polygon's are.
float WorstEdge(const Texture& t, const std::array<Vec2, 4>& poly) {
    float worst = 0;
    for (bool rows : {true, false}) {
        float from = std::numeric_limits<float>::max(), to = std::numeric_limits<float>::lowest();
        for (const Vec2& c : poly) {
            from = std::min(from, rows ? c.y : c.x);
            to = std::max(to, rows ? c.y : c.x);
        }
        int lines = rows ? t.height : t.width, along = rows ? t.width : t.height;
        for (int l = 0; l < lines; ++l) {
            float at = static_cast<float>(l) + 0.5f;
            bool nearCorner = false;
            for (const Vec2& c : poly) {
                nearCorner = nearCorner || std::fabs((rows ? c.y : c.x) - at) < 2.5f;
            }
            float lo, hi;
            if (at < from || at > to || nearCorner || !Cross(poly, at, rows, lo, hi)) {
                continue;
            }
            // The slice's width is its coverage, its middle the coverage's centre.
            float sum = 0, moment = 0;
            for (int k = 0; k < along; ++k) {
                float c = rows ? Cover(t, k, l) : Cover(t, l, k);
                sum += c;
                moment += c * (static_cast<float>(k) + 0.5f);
            }
            if (sum <= 0) {
                return std::numeric_limits<float>::infinity();
            }
            float mid = moment / sum;
            worst = std::max({worst, std::fabs(mid - sum / 2 - lo), std::fabs(mid + sum / 2 - hi)});
        }
    }
    return worst;
}

class PerspectiveTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        world.GetService<Screen>().SetSize(Size, Size);
        SceneObject* c = world.CreateObject("Camera");
        c->SetTag("MainCamera");
        camera = c->AddComponent<Camera>();
        camera->backgroundColor = Color::Black();
        page = world.CreateObject("Page");
        page->GetTransform().localPosition = {0, 0, Distance};
    }
    void Tilt(float degrees) { page->GetTransform().SetLocalEulerAngles({degrees, 0, 0}); }
    // The corners of the page-local rectangle through the camera: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<Vec2, 4> Projected(Rect r) const {
        const Vec2 local[4] = {{r.x, r.y + r.height},
                               {r.x + r.width, r.y + r.height},
                               {r.x + r.width, r.y},
                               {r.x, r.y}};
        std::array<Vec2, 4> out{};
        for (size_t i = 0; i < 4; ++i) {
            Vec3 s = camera->WorldToScreenPoint(
                page->GetTransform().TransformPoint({local[i].x, local[i].y, 0}));
            out[i] = {s.x, static_cast<float>(Size) - s.y};
        }
        return out;
    }
    Texture Draw() {
        Renderer& r = world.GetService<Renderer>();
        r.RenderFrame();
        return r.ReadFrame();
    }
    Camera* camera = nullptr;
    SceneObject* page = nullptr;
};

std::shared_ptr<Texture> Red() {
    auto t = std::make_shared<Texture>(16, 16, PixelFormat::RGBA32);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = t->pixels[i + 3] = 255;
    }
    return t;
}

TEST_F(PerspectiveTest, ShapesSpritesCardsAndWorldCanvasesLandOnTheirProjectedCorners) {
    const Rect area{-0.6f, -0.4f, 1.2f, 0.8f};
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> make;
    };
    const Case cases[] = {
        {"shape",
         [](SceneObject& o) {
             auto* s = o.AddComponent<ShapeRenderer>();
             s->size = {1.2f, 0.8f};
             s->color = {1, 0, 0, 1};
         }},
        {"sprite",
         [](SceneObject& o) {
             auto* s = o.AddComponent<SpriteRenderer>();
             s->sprite = std::make_shared<Sprite>();
             s->sprite->texture = Red();
             s->sprite->rect = {0, 0, 12, 8};
             s->sprite->pixelsPerUnit = 10;
         }},
        {"card",
         [](SceneObject& o) {
             o.GetTransform().localScale = {1.2f, 0.8f, 1};
             auto* m = o.AddComponent<MeshRenderer>();
             m->mesh = Mesh::BuiltIn("Quad");
             m->GetMaterial().mainTexture = Red();
             m->GetMaterial().lit = false;
         }},
        {"world canvas",
         [](SceneObject& o) {
             // Made inactive, so the canvas wakes as a world canvas.
             o.SetActive(false);
             o.GetTransform().localScale = {0.01f, 0.01f, 0.01f};
             o.AddComponent<RectTransform>()->sizeDelta = {120, 80};
             o.AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
             SceneObject* panel = o.GetWorld().CreateObject("Panel", &o);
             auto* rt = panel->AddComponent<RectTransform>();
             rt->anchorMin = {0, 0};
             rt->anchorMax = {1, 1};
             rt->sizeDelta = {};
             panel->AddComponent<Image>()->color = {1, 0, 0, 1};
             o.SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SceneObject* o = world.CreateObject(c.what, page);
        c.make(*o);
        for (float tilt : {0.0f, 60.0f, -60.0f}) {
            Tilt(tilt);
            float worst = WorstEdge(Draw(), Projected(area));
            EXPECT_LT(worst, 1.0f) << c.what << " tilted " << tilt;
        }
        world.DestroyImmediate(o);
    }
}

// A text's ink (full blocks, whose ink is a rectangle) is measured facing the camera, then the
// page is tilted: the ink lands on the projection of the same rectangle.
// NOTE: measured facing the camera at the density the tilted page is drawn with, and placed on
// whole pixels, so the font's hinting and the text's pixel snapping are the same in both.
TEST_F(PerspectiveTest, TextsLandOnTheirProjectedCorners) {
    SceneObject* o = world.CreateObject("Label", page);
    auto* text = o->AddComponent<TextRenderer>();
    text->text = "\u2588\u2588";
    text->fontSize = 60;
    text->characterSize = 0.01f;
    text->size = {1.6f, 1};
    text->color = {1, 0, 0, 1};
    const Rect box = text->LocalRect();
    const float focal = Size * 0.5f / std::tan(30 * Deg2Rad), centre = Size / 2.0f;
    for (float tilt : {60.0f, -60.0f}) {
        page->GetTransform().localPosition = {0, 0, Distance};
        Tilt(tilt);
        std::array<Vec2, 4> c = Projected(box);
        float k =
            std::max(std::max(Vec2::Distance(c[0], c[1]), Vec2::Distance(c[3], c[2])) / box.width,
                     std::max(Vec2::Distance(c[0], c[3]), Vec2::Distance(c[1], c[2])) / box.height);
        Vec2 shift{(std::round(centre + k * box.x) - centre) / k - box.x,
                   (centre - std::round(centre - k * (box.y + box.height))) / k -
                       (box.y + box.height)};
        page->GetTransform().localPosition = {shift.x, shift.y, focal / k};
        Tilt(0);
        Texture flat = Draw();
        // The ink's box to a fraction of a pixel: each row's coverage is its width and its
        // centre the middle; the same down the columns.
        float edges[2][2] = {};
        for (int rows = 0; rows < 2; ++rows) {
            int n = 0, first = -1, last = -1;
            for (int l = 0; l < Size; ++l) {
                for (int q = 0; q < Size; ++q) {
                    if ((rows ? Cover(flat, q, l) : Cover(flat, l, q)) > 0) {
                        first = first < 0 ? l : first;
                        last = l;
                        break;
                    }
                }
            }
            ASSERT_GE(first, 0) << "the text drew no ink";
            for (int l = first + 2; l <= last - 2; ++l, ++n) {
                float sum = 0, moment = 0;
                for (int q = 0; q < Size; ++q) {
                    float v = rows ? Cover(flat, q, l) : Cover(flat, l, q);
                    sum += v;
                    moment += v * (static_cast<float>(q) + 0.5f);
                }
                edges[rows][0] += moment / sum - sum / 2;
                edges[rows][1] += moment / sum + sum / 2;
            }
            edges[rows][0] /= static_cast<float>(n);
            edges[rows][1] /= static_cast<float>(n);
        }
        // Back in page units.
        float left = (edges[1][0] - centre) / k - shift.x;
        float right = (edges[1][1] - centre) / k - shift.x;
        float top = (centre - edges[0][0]) / k - shift.y;
        float bottom = (centre - edges[0][1]) / k - shift.y;
        Rect ink{left, bottom, right - left, top - bottom};
        page->GetTransform().localPosition = {0, 0, Distance};
        Tilt(tilt);
        EXPECT_LT(WorstEdge(Draw(), Projected(ink)), 1.0f) << "tilted " << tilt;
    }
}

// A tap on a world canvas tilted 60 degrees finds the picture drawn under it, up to its
// projected edge, in the far corner too.
TEST_F(PerspectiveTest, TapsOnATiltedWorldCanvasHitWhatIsDrawnThere) {
    SceneObject* o = world.CreateObject("Panel", page);
    o->SetActive(false);
    o->GetTransform().localScale = {0.01f, 0.01f, 0.01f};
    o->AddComponent<RectTransform>()->sizeDelta = {120, 80};
    o->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    // A button in the canvas's far top-right corner: x 30..60, y 20..40 of the canvas.
    SceneObject* button = world.CreateObject("Button", o);
    auto* rt = button->AddComponent<RectTransform>();
    rt->anchoredPosition = {45, 30};
    rt->sizeDelta = {30, 20};
    button->AddComponent<Image>()->color = {1, 0, 0, 1};
    o->SetActive(true);
    Tilt(60);
    const Rect local{0.3f, 0.2f, 0.3f, 0.2f}; // the button in page units
    std::array<Vec2, 4> c = Projected(local);
    Vec2 centre = (c[0] + c[1] + c[2] + c[3]) / 4;
    // Screen points have their origin at the bottom-left.
    auto screen = [](Vec2 device) { return Vec2{device.x, static_cast<float>(Size) - device.y}; };
    EventSystem& events = world.GetService<EventSystem>();
    std::vector<RaycastResult> hits;
    events.RaycastAll(screen(centre), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].object, button);
    // Just inside and just outside the far edge (the top one, between the top corners).
    Vec2 top = (c[0] + c[1]) / 2;
    Vec2 inward = (centre - top) / Vec2::Distance(centre, top);
    events.RaycastAll(screen(top + inward * 1.5f), hits);
    EXPECT_TRUE(!hits.empty() && hits[0].object == button) << "inside the top edge";
    events.RaycastAll(screen(top - inward * 1.5f), hits);
    EXPECT_TRUE(hits.empty() || hits[0].object != button) << "outside the top edge";
}

} // namespace
