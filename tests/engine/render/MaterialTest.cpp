/*
 * Checks how renderers share, copy, load, animate and draw materials, all in a headless world. The
 * first fixture writes JSON files to a temporary folder, points the asset root at it, then loads
 * templates and instantiates them; files have to be on disk before the load that needs them. The
 * second fixture builds a camera and one card by hand and compares pixels read back from a small
 * render target. Both rest on the same rule: asking a renderer for its own material gives it a
 * private copy, while reading the shared or drawn material leaves the sharing as it was.
 */
#include "engine/anim/Animator.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

using namespace engine;

// A floor of three tiles: two share a material file, one has its own inline.
constexpr const char* Floor = R"({"name": "Floor", "children": [
  {"name": "A", "position": [-1, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "Quad", "material": "Materials/Tile"}}]},
  {"name": "B", "position": [0, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "Quad", "material": "Materials/Tile"}}]},
  {"name": "C", "position": [1, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "Box", "material":
      {"color": "#336699", "lit": false, "floats": {"PowerMagic": 0.5},
       "alphaMode": "Cutout", "alphaCutoff": 0.25}}}]}]})";
// Blue with no red, so a tile turned red cannot be mistaken for a shared one. The doubleSided flag
// is there to show that a private copy carries over more than the colour.
constexpr const char* TileMaterial =
    R"({"color": [0, 0, 1, 1], "lit": false, "doubleSided": true})";

// Gives each test a fresh folder with the floor template and the tile material already in it.
class MaterialTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        // The folders come first because an ofstream does not create them and would fail without a
        // word. Each stream below is a temporary that closes at the end of its statement, so the
        // files are complete before the root is set.
        std::filesystem::create_directories(folder / "Resources/Materials");
        std::ofstream(folder / "Resources/Floor.json") << Floor;
        std::ofstream(folder / "Resources/Materials/Tile.json") << TileMaterial;
        assets.SetRoot(folder.Path());
    }
    // The name has to be a child of this floor that carries a MeshRenderer, as the lookup is
    // followed without a check.
    MeshRenderer* Tile(SceneObject* floor, const char* name) {
        return floor->FindChild(name)->GetComponent<MeshRenderer>();
    }
    // Uses EXPECT because ASSERT cannot return from a function that has a result. A failed load is
    // reported here and gives null, so callers assert on the pointer before using it.
    SceneObject* MakeFloor() {
        auto t = assets.LoadTemplate("Floor");
        EXPECT_TRUE(t.Ok()) << t.ErrorText();
        return t.Ok() ? Instantiate(world, **t) : nullptr;
    }
    pbtest::TempFolder folder;
    // Can be initialised here because the base fixture, which holds the world, is constructed
    // before this class's members.
    Assets& assets = world.GetService<Assets>();
};

// Compares addresses, not values: two equal copies would look alike but would not be the same
// shared material.
TEST_F(MaterialTest, TemplatesShareAMaterialUntilOneRendererChangesItsOwn) {
    SceneObject* one = MakeFloor();
    SceneObject* two = MakeFloor();
    ASSERT_TRUE(one && two);
    const Material* shared = Tile(one, "A")->SharedMaterials()[0].get();
    EXPECT_EQ(Tile(one, "B")->SharedMaterials()[0].get(), shared);
    EXPECT_EQ(Tile(two, "A")->SharedMaterials()[0].get(), shared);
    EXPECT_EQ(Tile(two, "C")->SharedMaterials()[0].get(),
              Tile(one, "C")->SharedMaterials()[0].get())
        << "an inline material is one for every copy too";

    // One tile's colour changes: its material becomes its own, no neighbour is recoloured.
    Material& own = Tile(one, "A")->GetMaterial();
    // Written through the reference, with no setter or second call, so the checks below also show
    // that the reference is the material the renderer draws with.
    own.color = {1, 0, 0, 1};
    EXPECT_NE(&own, shared);
    EXPECT_TRUE(Tile(one, "A")->OwnsMaterial(0));
    EXPECT_EQ(&Tile(one, "A")->GetMaterial(), &own) << "copied once";
    EXPECT_EQ(shared->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(Tile(one, "B")->DrawMaterial(0)->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(Tile(two, "A")->DrawMaterial(0)->color, (Color{0, 0, 1, 1}));
    EXPECT_TRUE(own.doubleSided) << "the copy keeps everything else";

    // Changing the shared material reaches every renderer still sharing it, not the owner.
    Tile(one, "B")->SharedMaterials()[0]->color = {0, 1, 0, 1};
    // This tile was never touched itself; it turns green only because it still points at the
    // material changed through its twin in the other floor.
    EXPECT_EQ(Tile(two, "B")->DrawMaterial(0)->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(Tile(one, "A")->DrawMaterial(0)->color, (Color{1, 0, 0, 1}));

    // The inline material went through the same loader: the hex colour's last pair, 99, is 153 of
    // 255, so blue is 0.6.
    const Material& inlined = *Tile(one, "C")->DrawMaterial(0);
    EXPECT_EQ(inlined.alphaMode, AlphaMode::Cutout);
    EXPECT_FLOAT_EQ(inlined.alphaCutoff, 0.25f);
    EXPECT_FLOAT_EQ(inlined.GetFloat("PowerMagic"), 0.5f);
    EXPECT_NEAR(inlined.color.b, 0x99 / 255.0f, 1e-4f);
}

// Drawn: the changed tile is red, its neighbour keeps the shared blue.
TEST_F(MaterialTest, AChangedTileIsDrawnInItsOwnColourAndItsNeighbourIsNot) {
    SceneObject* floor = MakeFloor();
    ASSERT_TRUE(floor);
    SceneObject* camObject = world.CreateObject("Camera");
    // Four units in front of the floor; the cards face -z, towards a camera looking along +z.
    camObject->GetTransform().localPosition = {0, 0, -4};
    auto* cam = camObject->AddComponent<Camera>();
    cam->backgroundColor = Color::Black();
    cam->targetTexture = RenderTexture::Create(60, 20);
    // Has to happen before the render call, since the picture is read back once and not drawn
    // again.
    Tile(floor, "A")->GetMaterial().color = {1, 0, 0, 1};
    cam->Render();
    Texture out = cam->targetTexture->ReadPixels();
    // The tiles' centres: x = -1 and 0 at 4 units, 60 x 20 pixels, a 60 degree view.
    auto pixel = [&](int x) {
        // Row 10 is the middle of the 20 rows, and a pixel takes three bytes. The lambda reads
        // from the texture above, which must stay alive while it is used.
        const uint8_t* p = out.Row(10) + x * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Half the view's height is 4 * tan(30) = 2.31 units over 10 pixels, so a unit is about 4.33
    // pixels. Tile A then covers roughly 23.5 to 27.8, which holds pixel 26, and tile B runs from
    // there to about 32.2, which holds pixel 30.
    EXPECT_EQ(pixel(30 - 4), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(30), (std::array<int, 3>{0, 0, 255}));
}

// Some names are another way to a plain field, as _Color is to the colour and _MainTex to the main
// texture's offset; others are kept as named values. Ids and names can be used in turn for the
// same property.
TEST_F(MaterialTest, NamedPropertiesReachTheFieldsAndIdsStayFixed) {
    Material m;
    int id = Material::PropertyToId("PowerMagic");
    EXPECT_EQ(Material::PropertyToId("PowerMagic"), id);
    EXPECT_EQ(Material::PropertyName(id), "PowerMagic");
    // Giving a name an id does not put the property on a material; that takes a set call.
    EXPECT_FALSE(m.HasProperty(id));
    m.SetFloat(id, 1);
    EXPECT_TRUE(m.HasProperty("PowerMagic"));
    m.SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(m.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    m.SetTextureOffset("_MainTex", {0.25f, 0});
    EXPECT_EQ(m.mainTextureOffset, (Vec2{0.25f, 0}));
    m.SetTextureOffset("_TexB", {0.1f, 0.2f});
    EXPECT_EQ(m.GetTextureOffset(Material::PropertyToId("_TexB")), (Vec2{0.1f, 0.2f}));
    m.SetVector("_Portal", {1, 2, 3, 1});
    EXPECT_EQ(m.GetVector(Material::PropertyToId("_Portal")), (Vec4{1, 2, 3, 1}));
    // A property that was not set gives the caller's fallback.
    EXPECT_EQ(m.GetFloat("Missing", 7), 7);
}

// Each case breaks one field, and the load has to fail with a message that names it, so that
// whoever wrote the file can find the mistake.
TEST_F(MaterialTest, BadMaterialsFailWithTheFieldNamed) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"colour": [1, 0, 0, 1]})", "material colour: unknown material field"},
        {R"({"alphaMode": "Glass"})", "alphaMode"},
        {R"({"alphaCutoff": 2})", "alphaCutoff"},
        {R"({"mainTexture": "Missing/Picture"})", "mainTexture"},
        {R"({"floats": {"PowerMagic": "on"}})", "floats.PowerMagic"},
    };
    for (const Case& c : cases) {
        // Splices the case's material into an otherwise valid template. Opening the stream
        // truncates the file, so nothing of the previous case is left in it.
        std::ofstream(folder / "Resources/Bad.json")
            << R"({"name": "Bad", "components": [{"type": "MeshRenderer", "fields": {"material": )"
            << c.json << "}}]}";
        assets.SetRoot(folder.Path());
        auto t = assets.LoadTemplate("Bad");
        ASSERT_FALSE(t.Ok()) << c.json;
        EXPECT_NE(t.ErrorText().find(c.error), std::string::npos) << t.ErrorText();
    }
}

// Animation clips write a renderer's material colour and named floats: its own copy only.
TEST_F(MaterialTest, ClipsAnimateARenderersOwnMaterial) {
    // SetUp makes only the materials folder, so this one is needed before the clip can be written.
    std::filesystem::create_directories(folder / "Resources/Animations");
    // A key is its time followed by the value: the colour goes from black at 0 to yellow at 1 s,
    // and the float from 0 to 1. The path A is the child's name as seen from the object with the
    // Animator.
    std::ofstream(folder / "Resources/Animations/Glow.json") << R"({"states": [{"name": "Glow",
        "clip": {"length": 1, "curves": [
          {"path": "A", "type": "MeshRenderer", "property": "material.color",
           "keys": [[0, 0, 0, 0, 1], [1, 1, 1, 0, 1]]},
          {"path": "A", "type": "MeshRenderer", "property": "material.PowerMagic",
           "keys": [[0, 0], [1, 1]]}]}}]})";
    std::ofstream(folder / "Resources/Lamps.json") << R"({"name": "Lamps",
        "components": [{"type": "Animator", "fields": {"controller": "Animations/Glow"}}],
        "children": [
          {"name": "A", "components": [{"type": "MeshRenderer",
            "fields": {"mesh": "Quad", "material": "Materials/Tile"}}]},
          {"name": "B", "components": [{"type": "MeshRenderer",
            "fields": {"mesh": "Quad", "material": "Materials/Tile"}}]}]})";
    assets.SetRoot(folder.Path());
    auto t = assets.LoadTemplate("Lamps");
    ASSERT_TRUE(t.Ok()) << t.ErrorText();
    SceneObject* lamps = Instantiate(world, **t);
    // Half way through the clip both curves stand near 0.5; the tolerance of 0.05 leaves room for
    // where the frames fall.
    headless.StepSeconds(0.5);
    const Material& a = *Tile(lamps, "A")->DrawMaterial(0);
    EXPECT_NEAR(a.color.r, 0.5f, 0.05f);
    EXPECT_NEAR(a.GetFloat("PowerMagic"), 0.5f, 0.05f);
    // B shares the same material file, so a clip writing to the shared material would show here as
    // a changed colour or an extra property.
    const Material& b = *Tile(lamps, "B")->DrawMaterial(0);
    EXPECT_EQ(b.color, (Color{0, 0, 1, 1}));
    EXPECT_FALSE(b.HasProperty("PowerMagic"));
}

// A card facing the camera, 40 pixels across, over grey (0.5): its texture moved and
// repeated, its alpha laid down by each mode.
class CardTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        SceneObject* c = world.CreateObject("Camera");
        c->GetTransform().localPosition = {0, 0, -2};
        cam = c->AddComponent<Camera>();
        cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        cam->targetTexture = RenderTexture::Create(60, 60);
        card = world.CreateObject("Card")->AddComponent<MeshRenderer>();
        card->mesh = Mesh::BuiltIn("Quad");
        // Unlit, so the colours read back are the material's own and can be compared as numbers.
        card->GetMaterial().lit = false;
    }
    // Draws a new picture on every call, so a material change made just before is always in it.
    // The texture is kept in a local because the row pointer reads from its memory.
    std::array<int, 3> At(int x, int y) {
        cam->Render();
        Texture out = cam->targetTexture->ReadPixels();
        const uint8_t* p = out.Row(y) + x * 3;
        return {p[0], p[1], p[2]};
    }
    Camera* cam = nullptr;
    MeshRenderer* card = nullptr;
};

// The texture coordinate is multiplied by the scale, then the offset is added, and the result
// wraps. With offset 0.5 the left quarter reads 0.25 + 0.5 = 0.75, blue, and the right 1.25, which
// wraps to 0.25, red. With scale 2 and offset 0.25 they read 0.75 and 1.75, both blue.
TEST_F(CardTest, TextureOffsetAndScaleMoveAndRepeatThePicture) {
    // Left half red, right half blue.
    auto halves = std::make_shared<Texture>(2, 1, PixelFormat::RGB24);
    halves->pixels = {255, 0, 0, 0, 0, 255};
    Material& m = card->GetMaterial();
    m.mainTexture = halves;
    const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255};
    struct Case {
        Vec2 offset, scale;
        std::array<int, 3> left, right; // a quarter in from each side
    };
    for (const Case& c : {Case{{0, 0}, {1, 1}, red, blue}, Case{{0.5f, 0}, {1, 1}, blue, red},
                          Case{{0.25f, 0}, {2, 1}, blue, blue}}) {
        m.mainTextureOffset = c.offset;
        m.mainTextureScale = c.scale;
        // 26 pixels across at 2 units (60 pixels, a 60 degree view), from x = 17 to 43: the
        // quarters are the centres of pixels 23 and 36.
        for (auto [x, want] : {std::pair{23, c.left}, std::pair{36, c.right}}) {
            auto got = At(x, 30);
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(got[static_cast<size_t>(ch)], want[static_cast<size_t>(ch)], 2)
                    << "offset " << c.offset.x << " scale " << c.scale.x << " at " << x;
            }
        }
    }
}

TEST_F(CardTest, AlphaModesLayTheColourDownEachTheirWay) {
    struct Case {
        AlphaMode mode;
        float alpha;
        int expected; // the red channel over grey
    };
    // Over grey 127.5, Blended at 0.5 gives 127.5 + 63.75 = 191 and Additive reaches 255. Opaque
    // ignores alpha. Cutout draws in full at 0.6 and not at all at 0.4, so the default cutoff,
    // which is not set here, has to lie between the two.
    const Case cases[] = {
        {AlphaMode::Opaque, 0.3f, 255},   {AlphaMode::Blended, 0.5f, 191},
        {AlphaMode::Additive, 0.5f, 255}, {AlphaMode::Cutout, 0.6f, 255},
        {AlphaMode::Cutout, 0.4f, 128},   {AlphaMode::Blended, 0, 128},
    };
    // White multiplies the colour by one, so a textured card has to give the same numbers as a
    // plain one.
    for (bool textured : {false, true}) {
        Material& m = card->GetMaterial();
        auto white = std::make_shared<Texture>(2, 2, PixelFormat::RGB24);
        std::fill(white->pixels.begin(), white->pixels.end(), 255);
        m.mainTexture = textured ? white : nullptr;
        for (const Case& c : cases) {
            m.alphaMode = c.mode;
            m.color = {1, 0, 0, c.alpha};
            auto p = At(30, 30);
            EXPECT_NEAR(p[0], c.expected, 2) << static_cast<int>(c.mode) << " alpha " << c.alpha
                                             << (textured ? " textured" : "");
            // Green is 0 in the card, so it shows how much grey is left: all of it when adding or
            // when nothing is drawn, half when blended at 0.5, none when covered. The test for 128
            // comes before the Blended one because Blended with alpha 0 leaves the grey whole.
            int g = c.mode == AlphaMode::Additive  ? 128
                    : c.expected == 128            ? 128
                    : c.mode == AlphaMode::Blended ? 64
                                                   : 0;
            EXPECT_NEAR(p[1], g, 2) << static_cast<int>(c.mode) << " alpha " << c.alpha
                                    << (textured ? " textured" : "");
        }
    }
}

} // namespace
