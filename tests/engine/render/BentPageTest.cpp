// Content under a bent page plane follows the paper: a marker on the bent part shows where the
// cylinder puts it (computed here from the bend's geometry), one off the paper keeps its height
// along the surface's normal, a wide picture spanning the bend is laid in cells that follow the
// curve, and a bend that reaches no content changes no pixel.
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/render/Projector.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace engine;

constexpr int Width = 640, Height = 480;
constexpr float Start = 0.1f, Curvature = 2.5f; // the bend of the tests' page, local units
constexpr float StandAt = 0.05f;                // y of the card standing on the paper

// Where a bend along +x from `start` with curvature `k` puts the local point p: the paper past
// the start winds round a cylinder whose axis lies 1/k above the start line, a point p.z off
// the paper on a circle of its own about that axis.
Vec3 OnCylinder(Vec3 p, float start, float k) {
    if (p.x <= start) {
        return p;
    }
    const double angle = (p.x - start) * k, axis = 1.0 / k, radius = axis - p.z;
    return {static_cast<float>(start + radius * std::sin(angle)), p.y,
            static_cast<float>(axis - radius * std::cos(angle))};
}

std::shared_ptr<Texture> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    auto t = std::make_shared<Texture>(w, h, PixelFormat::RGBA32);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = r;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = b;
        t->pixels[i + 3] = 255;
    }
    return t;
}

// A blue picture with the texels of `red` (x, y down, width, height) red.
std::shared_ptr<Texture> BlueWithRed(int w, int h, Rect red) {
    auto t = Solid(w, h, 0, 0, 255);
    for (int y = static_cast<int>(red.y); y < static_cast<int>(red.y + red.height); ++y) {
        for (int x = static_cast<int>(red.x); x < static_cast<int>(red.x + red.width); ++x) {
            uint8_t* p = &t->pixels[static_cast<size_t>(y * w + x) * 4];
            p[0] = 255;
            p[2] = 0;
        }
    }
    return t;
}

class BentPageTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        world.GetService<Screen>().SetSize(Width, Height);
        SceneObject* c = world.CreateObject("Camera");
        camera = c->AddComponent<Camera>();
        camera->backgroundColor = Color::Black();
        SceneObject* page = world.CreateObject("Page");
        page->GetTransform().localPosition = {0.05f, -0.05f, 1.6f};
        page->GetTransform().SetLocalEulerAngles({35, -10, 5});
        plane = page->AddComponent<PagePlane>();
    }
    void Bend() {
        plane->bend.direction = {1, 0};
        plane->bend.start = Start;
        plane->bend.curvature = Curvature;
    }
    Texture Draw() {
        Renderer& r = world.GetService<Renderer>();
        r.RenderFrame();
        return r.ReadFrame();
    }
    // Where the camera shows a point of the page's local space.
    Vec2 Seen(Vec3 local) const {
        Vec3 s = camera->WorldToScreenPoint(plane->GetTransform().TransformPoint(local));
        return {s.x, static_cast<float>(Height) - s.y};
    }
    // The centre of the image of a page-local rectangle laid on the cylinder, each small piece
    // weighted by the area it covers in the picture.
    Vec2 SeenCentre(Rect r, bool standing = false) const {
        constexpr int Steps = 40;
        double sum = 0, mx = 0, my = 0;
        // Standing: the rectangle's y is height off the paper (toward the camera).
        auto seen = [&](int i, int j) {
            const float x = r.x + r.width * static_cast<float>(i) / Steps;
            const float y = r.y + r.height * static_cast<float>(j) / Steps;
            // A standing card leans whole with the paper under its origin (on the flat part here).
            return Seen(OnCylinder({x, standing ? StandAt : y, 0}, Start, Curvature) +
                        Vec3{0, 0, standing ? -y : 0});
        };
        for (int j = 0; j < Steps; ++j) {
            for (int i = 0; i < Steps; ++i) {
                Vec2 a = seen(i, j), b = seen(i + 1, j), c = seen(i + 1, j + 1), d = seen(i, j + 1);
                double area = std::fabs((c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y)) / 2;
                Vec2 mid = (a + b + c + d) * 0.25f;
                sum += area;
                mx += area * mid.x;
                my += area * mid.y;
            }
        }
        return {static_cast<float>(mx / sum), static_cast<float>(my / sum)};
    }
    // The centre of the red in the picture (device pixels), and how much there is.
    static Vec2 RedCentre(const Texture& t, float& amount) {
        double sum = 0, mx = 0, my = 0;
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                const uint8_t* p = t.Row(y) + x * 3;
                double red = p[1] < 60 ? p[0] / 255.0 : 0; // not the white or yellow around it
                sum += red;
                mx += red * (x + 0.5);
                my += red * (y + 0.5);
            }
        }
        amount = static_cast<float>(sum);
        return sum > 0 ? Vec2{static_cast<float>(mx / sum), static_cast<float>(my / sum)}
                       : Vec2{-1, -1};
    }
    SceneObject* Marker(Vec3 at) {
        SceneObject* o = world.CreateObject("Marker", &plane->Object());
        o->GetTransform().localPosition = at;
        return o;
    }

    Camera* camera = nullptr;
    PagePlane* plane = nullptr;
};

TEST(PaperBend, KeepsLengthsAlongThePaperAndHeightsAlongItsNormal) {
    struct Case {
        const char* name;
        Vec2 direction;
        float start, curvature;
    };
    const Case cases[] = {
        {"toward +x, away from the camera", {1, 0}, 0.1f, 2.5f},
        {"toward -x", {-1, 0}, 0.2f, 3},
        {"toward the camera", {1, 0}, 0, -2},
        {"along a diagonal", {0.6f, 0.8f}, -0.1f, 4},
    };
    for (const Case& c : cases) {
        PaperBend bend{c.direction, c.start, c.curvature};
        const Vec2 across{-c.direction.y, c.direction.x};
        auto at = [&](float along, float side, float height) {
            Vec2 q = c.direction * along + across * side;
            return Vec3{q.x, q.y, height};
        };
        // The flat part stays where it is.
        Vec3 flat = at(c.start - 0.05f, 0.3f, -0.1f);
        EXPECT_EQ(bend.Apply(flat), flat) << c.name;
        // Paper from the start outward: its length along the surface is kept.
        double length = 0;
        Vec3 last = bend.Apply(at(c.start, 0.3f, 0));
        for (int i = 1; i <= 400; ++i) {
            Vec3 p = bend.Apply(at(c.start + 0.6f * static_cast<float>(i) / 400, 0.3f, 0));
            length += (p - last).Length();
            last = p;
        }
        EXPECT_NEAR(length, 0.6, 1e-4) << c.name;
        // Across the bend nothing moves; a point off the paper stands off it along the normal.
        Vec3 foot = bend.Apply(at(c.start + 0.4f, 0.3f, 0));
        Vec3 lifted = bend.Apply(at(c.start + 0.4f, 0.3f, -0.15f));
        Vec3 ahead = bend.Apply(at(c.start + 0.401f, 0.3f, 0));
        Vec3 behind = bend.Apply(at(c.start + 0.399f, 0.3f, 0));
        EXPECT_NEAR((lifted - foot).Length(), 0.15f, 1e-5f) << c.name;
        EXPECT_NEAR(Vec3::Dot((lifted - foot).Normalized(), (ahead - behind).Normalized()), 0,
                    1e-3f)
            << c.name;
        EXPECT_NEAR(Vec3::Dot(foot, Vec3{across.x, across.y, 0}), 0.3f, 1e-5f) << c.name;
        // The far end turns toward +z for a positive curvature.
        EXPECT_GT(foot.z * c.curvature, 0) << c.name;
        // A rigid thing anchored where the point is bends it alike; anchored on the flat part,
        // its height stays along the flat normal.
        Vec3 p = at(c.start + 0.4f, 0.3f, -0.15f);
        EXPECT_LT((bend.Apply(p, bend.Past(p)) - lifted).Length(), 1e-5f) << c.name;
        EXPECT_LT((bend.Apply(p, -1) - (foot + Vec3{0, 0, -0.15f})).Length(), 1e-5f) << c.name;
    }
}

TEST(PaperBend, ThingsTallerThanTheCurlStopShortOfItsAxis) {
    // Curling toward the things standing on it, radius 0.4: however tall, a point stays off the
    // axis, its height growing with its height off the paper.
    PaperBend bend{{1, 0}, 0, -2.5f};
    const Vec3 axis{0, 0, -0.4f};
    float last = 0;
    for (float height : {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 1.0f}) {
        Vec3 foot = bend.Apply({0.5f, 0, 0});
        Vec3 top = bend.Apply({0.5f, 0, -height});
        float reached = (top - foot).Length();
        EXPECT_GT(reached, last) << height;
        EXPECT_GT(Vec2::Distance({top.x, top.z}, {axis.x, axis.z}), 0.09f) << height;
        if (height <= 0.15f) {
            EXPECT_NEAR(reached, height, 1e-5f);
        }
        last = reached;
    }
}

TEST(WidenConvex, MovesEveryEdgeOutwardWhicheverWayTheCornersRun) {
    for (bool reversed : {false, true}) {
        std::array<Vec2, 4> square{Vec2{10, 10}, Vec2{20, 10}, Vec2{20, 20}, Vec2{10, 20}};
        if (reversed) {
            std::swap(square[1], square[3]);
        }
        WidenConvex(square, 0.5f);
        for (const Vec2& p : square) {
            EXPECT_NEAR(std::fabs(p.x - 15), 5.5f, 1e-5f) << reversed;
            EXPECT_NEAR(std::fabs(p.y - 15), 5.5f, 1e-5f) << reversed;
        }
    }
}

TEST_F(BentPageTest, MarkersOnTheBentPartShowWhereTheBendPutsThem) {
    struct Case {
        const char* what;
        Vec3 at;                                // the marker's centre, page-local
        std::function<void(SceneObject&)> make; // a small red square at its object's origin
    };
    constexpr float Side = 0.03f;
    auto redCard = [](SceneObject& o) {
        o.GetTransform().localScale = {Side, Side, 1};
        auto* m = o.AddComponent<MeshRenderer>();
        m->mesh = Mesh::BuiltIn("Quad");
        m->GetMaterial().color = {1, 0, 0, 1};
        m->GetMaterial().lit = false;
    };
    const Case cases[] = {
        {"shape",
         {0.35f, 0.1f, 0},
         [](SceneObject& o) {
             auto* s = o.AddComponent<ShapeRenderer>();
             s->size = {Side, Side};
             s->color = {1, 0, 0, 1};
         }},
        {"sprite",
         {0.3f, -0.25f, 0},
         [](SceneObject& o) {
             auto* s = o.AddComponent<SpriteRenderer>();
             s->sprite = std::make_shared<Sprite>();
             s->sprite->texture = Solid(6, 6, 255, 0, 0);
             s->sprite->rect = {0, 0, 6, 6};
             s->sprite->pixelsPerUnit = 6 / Side;
         }},
        {"card", {0.42f, 0.2f, 0}, redCard},
        {"card above the paper", {0.3f, 0, -0.12f}, redCard},
        {"shape on the flat part",
         {-0.2f, 0.1f, 0},
         [](SceneObject& o) {
             auto* s = o.AddComponent<ShapeRenderer>();
             s->size = {Side, Side};
             s->color = {1, 0, 0, 1};
         }},
    };
    Bend();
    for (const Case& c : cases) {
        SceneObject* o = Marker(c.at);
        c.make(*o);
        float amount = 0;
        Vec2 drawn = RedCentre(Draw(), amount);
        Vec2 expected = Seen(OnCylinder(c.at, Start, Curvature));
        EXPECT_GT(amount, 5) << c.what;
        EXPECT_LT(Vec2::Distance(drawn, expected), 0.5f)
            << c.what << ": drawn at " << drawn.x << ", " << drawn.y << "; expected " << expected.x
            << ", " << expected.y;
        if (c.at.x > Start) {
            // Far from where the flat plane would show it, so the bend is what put it there.
            EXPECT_GT(Vec2::Distance(expected, Seen(c.at)), 6.0f) << c.what;
        }
        world.DestroyImmediate(o);
    }
}

// A wide picture from the flat part over the bend: blue with a red patch near its far end, laid
// as a sprite, a card and on the paper; the patch lands where the cylinder puts it.
TEST_F(BentPageTest, AWidePictureSpanningTheBendFollowsTheCurve) {
    // 64 x 8 texels over x in [-0.3, 0.5]: texels 48..55 (x in [0.3, 0.4]) are red.
    auto picture = BlueWithRed(64, 8, {48, 0, 8, 8});
    const Vec3 centre{0.1f, 0.05f, 0};
    const Rect patch{0.3f, 0.0f, 0.1f, 0.1f};
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> make;
    };
    const Case cases[] = {
        {"sprite",
         [&](SceneObject& o) {
             auto* s = o.AddComponent<SpriteRenderer>();
             s->sprite = std::make_shared<Sprite>();
             s->sprite->texture = picture;
             s->sprite->rect = {0, 0, 64, 8};
             s->sprite->pixelsPerUnit = 80;
         }},
        {"card",
         [&](SceneObject& o) {
             o.GetTransform().localScale = {0.8f, 0.1f, 1};
             auto* m = o.AddComponent<MeshRenderer>();
             m->mesh = Mesh::BuiltIn("Quad");
             m->GetMaterial().mainTexture = picture;
             m->GetMaterial().lit = false;
         }},
        {"standing card",
         [&](SceneObject& o) {
             // Up from the paper along -z, its foot on the line y = StandAt.
             o.GetTransform().localPosition = {centre.x, StandAt, -0.05f};
             o.GetTransform().SetLocalEulerAngles({-90, 0, 0});
             o.GetTransform().localScale = {0.8f, 0.1f, 1};
             auto* m = o.AddComponent<MeshRenderer>();
             m->mesh = Mesh::BuiltIn("Quad");
             m->GetMaterial().mainTexture = picture;
             m->GetMaterial().lit = false;
             m->GetMaterial().doubleSided = true;
         }},
    };
    Bend();
    for (const Case& c : cases) {
        SceneObject* o = Marker(centre);
        c.make(*o);
        const bool standing = std::string(c.what) == "standing card";
        float amount = 0;
        Vec2 drawn = RedCentre(Draw(), amount);
        Vec2 expected = SeenCentre(standing ? Rect{0.3f, 0, 0.1f, 0.1f} : patch, standing);
        EXPECT_GT(amount, 5) << c.what;
        EXPECT_LT(Vec2::Distance(drawn, expected), 0.5f)
            << c.what << ": drawn at " << drawn.x << ", " << drawn.y << "; expected " << expected.x
            << ", " << expected.y;
        world.DestroyImmediate(o);
    }
}

// The paper's own pictures follow it too: a projector straight above the bent part lays a blue
// square with a red patch; the patch lands where the cylinder puts that part of the paper.
TEST_F(BentPageTest, AProjectionOnTheBentPaperFollowsTheCurve) {
    // 16 x 16 texels over x in [0.2, 0.4], y in [-0.1, 0.1] (top row at +y): texels 8..11
    // across and 4..7 down (x in [0.3, 0.35], y in [0, 0.05]) are red.
    auto picture = BlueWithRed(16, 16, {8, 4, 4, 4});
    SceneObject* o = Marker({0.3f, 0, -0.5f});
    auto* projector = o->AddComponent<Projector>();
    projector->orthographic = true;
    projector->orthographicSize = 0.1f;
    projector->aspectRatio = 1;
    projector->material = std::make_shared<Material>();
    projector->material->mainTexture = picture;
    Bend();
    float amount = 0;
    Vec2 drawn = RedCentre(Draw(), amount);
    Vec2 expected = SeenCentre({0.3f, 0, 0.05f, 0.05f});
    EXPECT_GT(amount, 10);
    EXPECT_LT(Vec2::Distance(drawn, expected), 0.5f)
        << "drawn at " << drawn.x << ", " << drawn.y << "; expected " << expected.x << ", "
        << expected.y;
    EXPECT_GT(Vec2::Distance(expected, Seen({0.325f, 0.025f, 0})), 6.0f);
}

TEST_F(BentPageTest, ABendThatReachesNoContentChangesNoPixel) {
    SceneObject* o = Marker({-0.1f, 0, 0});
    auto* s = o->AddComponent<ShapeRenderer>();
    s->size = {0.3f, 0.2f};
    s->color = {1, 0, 0, 1};
    SceneObject* card = Marker({0.2f, 0.1f, -0.05f});
    card->GetTransform().localScale = {0.1f, 0.1f, 1};
    auto* m = card->AddComponent<MeshRenderer>();
    m->mesh = Mesh::BuiltIn("Box");
    m->GetMaterial().color = {0.2f, 0.8f, 0.3f, 1};
    Texture flat = Draw();
    plane->bend = {{1, 0}, 0.3f, Curvature};
    Texture bentBeyond = Draw();
    EXPECT_EQ(flat.pixels, bentBeyond.pixels);
    plane->bend = {{1, 0}, 0.0f, Curvature};
    EXPECT_NE(flat.pixels, Draw().pixels);
}

} // namespace
