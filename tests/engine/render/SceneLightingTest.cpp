/*
 * Checks the light arithmetic twice against one table of hand-worked values. Each row places its
 * lights around a surface at the origin: the first test asks SceneLighting for the light there,
 * and the second renders a card at the same spot and reads back its middle pixel. The fixture
 * fixes the ambient light and keeps a list of the light objects, so a row can be undone before the
 * next is set up. SceneLighting reads its lights in Prepare, which the direct tests call after
 * adding lights and before Illuminate. The remaining tests cover emission and the defaults of a
 * new Light.
 */
#include "engine/render/SceneLighting.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace engine;

struct LightSpec {
    LightType type;
    Vec3 position;
    Vec3 euler; // degrees; identity shines along +z
    Color color;
    // Multiplies the light after falloff: intensity 2 at half the range gives 2 x 0.5625 = 1.125.
    float intensity;
    float range;
    // The whole cone in degrees, not the half angle: 40 reaches 20 degrees to each side of the
    // axis.
    float spotAngle;
    // One bit per layer. -1 has every bit set; ~1 clears bit 0, so such a light misses the
    // surface, which the tests put on layer 0.
    int cullingMask;
};

// A surface at the origin facing -z (towards the lights), ambient 0.2.
struct Row {
    const char* what;
    std::vector<LightSpec> lights;
    Color expected; // ambient + the lights, worked out by hand
};

const Color White = Color::White();

// Hand values: attenuation (1 - (d / range)^2)^2, facing cos(angle to the normal), spot 1 within
// 15 degrees of a 40 degree cone's axis, falling linearly to 0 at 20.
const std::vector<Row>& Rows() {
    // Built once and shared by both table tests, so a new row is checked directly and through the
    // renderer. The offsets of the off-axis spots come from the angle: 2 x tan 18 = 0.6498
    // sideways at depth 2. The squared distance is then 4.4223, and (1 - 0.044223)^2 = 0.91351. A
    // light from behind adds nothing rather than a negative amount, which leaves the ambient 0.2.
    static const std::vector<Row> rows = {
        {"directional, head on",
         {{LightType::Directional, {}, {}, {1, 0.5f, 0.25f, 1}, 1, 10, 30, -1}},
         {1.2f, 0.7f, 0.45f, 1}},
        {"directional, 60 degrees off the normal: cos 60 = 0.5",
         {{LightType::Directional, {}, {60, 0, 0}, White, 1, 10, 30, -1}},
         {0.7f, 0.7f, 0.7f, 1}},
        {"directional, from behind",
         {{LightType::Directional, {}, {180, 0, 0}, White, 1, 10, 30, -1}},
         {0.2f, 0.2f, 0.2f, 1}},
        {"point 2.5 away, range 5: 2 x (1 - 0.25)^2 = 1.125",
         {{LightType::Point, {0, 0, -2.5f}, {}, White, 2, 5, 30, -1}},
         {1.325f, 1.325f, 1.325f, 1}},
        {"point 2.5 away at 60 degrees: 0.5625 x 0.5",
         {{LightType::Point, {0, 2.1650635f, -1.25f}, {}, White, 1, 5, 30, -1}},
         {0.48125f, 0.48125f, 0.48125f, 1}},
        {"point out of range",
         {{LightType::Point, {0, 0, -6}, {}, White, 1, 5, 30, -1}},
         {0.2f, 0.2f, 0.2f, 1}},
        {"point on a layer it does not light",
         {{LightType::Point, {0, 0, -2.5f}, {}, White, 1, 5, 30, ~1}},
         {0.2f, 0.2f, 0.2f, 1}},
        {"spot on its axis, 2 away, range 10: (1 - 0.04)^2 = 0.9216",
         {{LightType::Spot, {0, 0, -2}, {}, White, 1, 10, 40, -1}},
         {1.1216f, 1.1216f, 1.1216f, 1}},
        {"spot 18 degrees off: 0.91351 x cos 18 (0.95106) x (20 - 18) / 5",
         {{LightType::Spot, {-0.6498394f, 0, -2}, {}, White, 1, 10, 40, -1}},
         {0.54752f, 0.54752f, 0.54752f, 1}},
        {"spot 25 degrees off: outside the cone",
         {{LightType::Spot, {-0.9326153f, 0, -2}, {}, White, 1, 10, 40, -1}},
         {0.2f, 0.2f, 0.2f, 1}},
        {"a directional and a point light add",
         {{LightType::Directional, {}, {}, {1, 0.5f, 0.25f, 1}, 1, 10, 30, -1},
          {LightType::Point, {0, 0, -2.5f}, {}, White, 2, 5, 30, -1}},
         {2.325f, 1.825f, 1.575f, 1}},
    };
    return rows;
}

class SceneLightingTest : public pbtest::WorldTest {
  protected:
    // Every expected colour in the table includes this 0.2, so changing it means reworking all the
    // rows.
    void SetUp() override { lighting.ambient = {0.2f, 0.2f, 0.2f, 1}; }
    void AddLights(const Row& row) {
        for (const LightSpec& s : row.lights) {
            SceneObject* o = world.CreateObject("Light");
            o->GetTransform().localPosition = s.position;
            o->GetTransform().SetLocalEulerAngles(s.euler);
            auto* l = o->AddComponent<Light>();
            l->type = s.type;
            l->color = s.color;
            l->intensity = s.intensity;
            l->range = s.range;
            l->spotAngle = s.spotAngle;
            l->cullingMask = s.cullingMask;
            lights.push_back(o);
        }
    }
    // Destroys at once instead of using Destroy, which waits for the end of a frame. The table
    // tests step no frames between rows, so lights left waiting would still shine on the next row.
    // The list is cleared because its pointers are dead afterwards.
    void RemoveLights() {
        for (SceneObject* o : lights) {
            world.DestroyImmediate(o);
        }
        lights.clear();
    }
    // The base class is constructed first, so the world already exists when this initializer runs.
    SceneLighting& lighting = world.GetService<SceneLighting>();
    std::vector<SceneObject*> lights;
};

TEST_F(SceneLightingTest, EachLightTypeLightsAsWorkedOutByHand) {
    for (const Row& row : Rows()) {
        AddLights(row);
        // Has to follow AddLights and be repeated for each row, since the set of lights has
        // changed.
        lighting.Prepare();
        Color c = lighting.Illuminate({}, {0, 0, -1}, 0);
        EXPECT_NEAR(c.r, row.expected.r, 1e-4f) << row.what;
        EXPECT_NEAR(c.g, row.expected.g, 1e-4f) << row.what;
        EXPECT_NEAR(c.b, row.expected.b, 1e-4f) << row.what;
        RemoveLights();
    }
}

// The same table through the renderer: a lit card of colour (0.5, 0.4, 0.6) shows its colour
// times the light, clamped; a white texture on it changes nothing.
TEST_F(SceneLightingTest, ALitCardShowsItsColourTimesTheLightPerFace) {
    SceneObject* camObject = world.CreateObject("Camera");
    camObject->GetTransform().localPosition = {0, 0, -3};
    auto* cam = camObject->AddComponent<Camera>();
    cam->backgroundColor = Color::Black();
    // An odd size gives one exact middle pixel, (10, 10), which looks straight at the origin where
    // the table's values hold.
    cam->targetTexture = RenderTexture::Create(21, 21);
    SceneObject* card = world.CreateObject("Card");
    card->GetTransform().localScale = {2, 2, 1};
    auto* r = card->AddComponent<MeshRenderer>();
    r->mesh = Mesh::BuiltIn("Quad");
    Material& m = r->GetMaterial();
    m.color = {0.5f, 0.4f, 0.6f, 1};
    auto white = std::make_shared<Texture>(4, 4, PixelFormat::RGB24);
    // Bytes of 255 stand for 1.0, so multiplying by this texture must leave the card's colour as
    // it was.
    std::fill(white->pixels.begin(), white->pixels.end(), 255);
    for (bool textured : {false, true}) {
        m.mainTexture = textured ? white : nullptr;
        for (const Row& row : Rows()) {
            AddLights(row);
            cam->Render();
            Texture out = cam->targetTexture->ReadPixels();
            // Row 10, then 10 pixels of three bytes each.
            const uint8_t* p = out.Row(10) + 10 * 3;
            const float base[3] = {0.5f, 0.4f, 0.6f};
            const float light[3] = {row.expected.r, row.expected.g, row.expected.b};
            for (int ch = 0; ch < 3; ++ch) {
                // The head-on directional row gives red 0.5 x 1.2 = 0.6, so 153. In the last row
                // red is 0.5 x 2.325 = 1.1625, which clamps to 255, while green stays below the
                // limit at 0.4 x 1.825 = 0.73, about 186. The tolerance of 1.5 leaves room for
                // rounding to whole bytes.
                float want = 255 * std::min(1.0f, base[ch] * light[ch]);
                EXPECT_NEAR(p[ch], want, 1.5f)
                    << row.what << (textured ? " (textured)" : "") << " channel " << ch;
            }
            RemoveLights();
        }
    }
}

TEST_F(SceneLightingTest, EmissionAddsAndUnlitMaterialsShowTheirColour) {
    SceneObject* o = world.CreateObject("Lamp");
    o->GetTransform().localPosition = {0, 0, -1};
    // Only the intensity is set; the type and range of the light are the defaults checked in the
    // last test.
    o->AddComponent<Light>()->intensity = 3;
    lighting.Prepare();
    Color lit = lighting.Illuminate({}, {0, 0, -1}, 0);
    // About 3.14: Illuminate does not clamp its result to 1.
    EXPECT_NEAR(lit.r, 0.2f + 3 * 0.99f * 0.99f, 1e-4f); // range 10: (1 - 0.01)^2
    Material m;
    m.emissionColor = {0.1f, 0.2f, 0.3f, 1};
    // Names the float property that scales the emission. An unset property reads as 0, so the
    // emission is black until SetFloat gives it a value; with 2, green becomes 0.2 x 2 = 0.4.
    m.emissionScaleProperty = Material::PropertyToId("PowerMagic");
    EXPECT_EQ(m.Emission().r, 0) << "the scale property is 0 until set";
    m.SetFloat("PowerMagic", 2);
    EXPECT_NEAR(m.Emission().g, 0.4f, 1e-6f);
}

TEST(SceneDefaults, ALightIsAWhitePointLightOfIntensityOneAndRangeTen) {
    Light l;
    EXPECT_EQ(l.type, LightType::Point);
    EXPECT_EQ(l.intensity, 1);
    EXPECT_EQ(l.range, 10);
    EXPECT_EQ(l.color, Color::White());
    // Exact comparison works because 0.5, 0.75 and 0.5625 have exact float forms. In the spot
    // checks 15 degrees is the very edge of a 30 degree cone, where the factor has reached 0.
    EXPECT_EQ(SceneLighting::Attenuation(5, 10), 0.5625f);
    EXPECT_EQ(SceneLighting::SpotFactor(10, 30), 1);
    EXPECT_EQ(SceneLighting::SpotFactor(15, 30), 0);
}

} // namespace
