// Scene decorations: drifting clouds that remember their places, the darting eye, star names,
// parallax layers following the tilt, shader values fed every frame, cover swaps and a camera
// following an anchor.
#include "app/page_behaviours/CameraLerp.hpp"
#include "app/page_behaviours/Cloud.hpp"
#include "app/page_behaviours/CoverReplacementBehaviour.hpp"
#include "app/page_behaviours/DisapireController.hpp"
#include "app/page_behaviours/Eye.hpp"
#include "app/page_behaviours/ParallaxComponent.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>

namespace {

// Shared helpers for the decoration tests. Each test builds what it needs in a headless world and
// moves time on by Step or StepSeconds, so expected values are written in terms of headless.dt.
class SceneDecorations : public pbtest::WorldTest {
  protected:
    // The remembered places are static and outlive a world. Several tests name their cloud
    // "Cloud", so a place left by one could be taken over by the next.
    void SetUp() override { app::Cloud::positions.clear(); }
    engine::SceneObject* UIObject(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = world.CreateObject(name, parent);
        o->AddComponent<engine::RectTransform>();
        return o;
    }
    // Builds a cloud with a limit of 500 and a speed of 30 units a second. Its fields are set
    // before EndConstruction; no frame has run on return, so a test can still change speed or
    // move.
    app::Cloud* MakeCloud(const std::string& name, float x) {
        engine::SceneObject* o = world.CreateObjectUnderConstruction(name);
        o->AddComponent<engine::RectTransform>();
        o->AddComponent<engine::Image>();
        // The height of 40 is there to show that a cloud keeps it when it changes sides.
        o->GetTransform().localPosition = {x, 40, 0};
        auto* cloud = o->AddComponent<app::Cloud>();
        cloud->limitCoord = 500;
        cloud->speed = 30;
        world.EndConstruction(o);
        return cloud;
    }
    float X(const engine::Component* c) const { return c->GetTransform().localPosition.x; }
};

TEST_F(SceneDecorations, ACloudPastItsLimitComesBackOnTheOtherSideAndFadesIn) {
    // Half a unit past the limit, so the very first frame sends it to the other side.
    app::Cloud* cloud = MakeCloud("Cloud", 500.5f);
    Step();
    const float dt = headless.dt;
    // Past 500: to 1 - 500 = -499, transparent, then on at the cloud's speed.
    EXPECT_FLOAT_EQ(X(cloud), -499 + 30 * dt);
    EXPECT_FLOAT_EQ(cloud->img->color.a, 0);
    EXPECT_FLOAT_EQ(cloud->GetTransform().localPosition.y, 40);
    // Still transparent until it reaches the middle half (x > -250).
    headless.StepSeconds(8.2);
    // 8.2 seconds at 30 units are 246, which brings the cloud from -499 to about -253, just short
    // of the middle half.
    EXPECT_LT(X(cloud), -250);
    EXPECT_FLOAT_EQ(cloud->img->color.a, 0);
    headless.StepSeconds(0.4);
    // Another 0.4 seconds add 12 units, to about -241. The fade has then run for some 0.3 of its 3
    // seconds, so alpha is near 0.1.
    EXPECT_GT(X(cloud), -250);
    EXPECT_GT(cloud->img->color.a, 0);
    EXPECT_LT(cloud->img->color.a, 0.2f);
    // About 3 s to fade in fully; never above opaque.
    headless.StepSeconds(3.1);
    EXPECT_FLOAT_EQ(cloud->img->color.a, 1);
}

// The mirror of the case above: past -500 the cloud goes to 500 - 1 = 499 and moves on by one
// frame, now to the left.
TEST_F(SceneDecorations, ACloudGoingLeftComesBackOnTheRight) {
    app::Cloud* cloud = MakeCloud("Cloud", -500.5f);
    // Set before the first Step, so the cloud has not moved to the right by then.
    cloud->speed = -30;
    Step();
    EXPECT_FLOAT_EQ(X(cloud), 499 - 30 * headless.dt);
}

TEST_F(SceneDecorations, CloudsContinueFromWhereTheyWereAfterASceneReload) {
    // Runs on each load of scene 1, so both clouds are made anew at their first places, 0 and 100.
    // Their names stay the same, which is how a new cloud can take up an old one's place.
    world.RegisterScene(1, [this](engine::World&) {
        MakeCloud("Cloud_A", 0);
        MakeCloud("Cloud_B", 100);
    });
    world.LoadScene(1);
    headless.StepSeconds(2);
    // Copied as plain numbers, because the cloud objects do not survive the reload.
    const float a = world.Find("Cloud_A")->GetTransform().localPosition.x;
    const float b = world.Find("Cloud_B")->GetTransform().localPosition.x;
    // 2 seconds at 30 units a second make 60; the margin of 1 covers a frame more or less.
    EXPECT_NEAR(a, 60, 1);
    world.LoadScene(1);
    // Made afresh at 0 and 100, each takes its remembered place on its first frame.
    Step();
    // The remembered place plus one frame of travel: the cloud takes its place and moves on in the
    // same frame.
    EXPECT_FLOAT_EQ(world.Find("Cloud_A")->GetTransform().localPosition.x, a + 30 * headless.dt);
    EXPECT_FLOAT_EQ(world.Find("Cloud_B")->GetTransform().localPosition.x, b + 30 * headless.dt);
    // Four clouds have been made by now, but a reloaded one uses the entry of its namesake instead
    // of adding another.
    EXPECT_EQ(app::Cloud::positions.size(), 2u);
}

TEST_F(SceneDecorations, AStoppedCloudStaysPut) {
    // 600 is beyond the limit of 500, so this also shows that a stopped cloud is not sent to the
    // other side.
    app::Cloud* cloud = MakeCloud("Cloud", 600);
    cloud->move = false;
    Step(10);
    EXPECT_FLOAT_EQ(X(cloud), 600);
}

// Builds an eye with its corner points 10 units out on each axis. It starts at (3, 3), which is
// none of its points, so the first move can be told from the start. A larp of 0 makes it jump; a
// larger one makes it glide.
app::Eye* MakeEye(engine::World& world, float larp, float pause) {
    engine::SceneObject* o = world.CreateObjectUnderConstruction("Eye");
    o->AddComponent<engine::RectTransform>();
    o->GetTransform().localPosition = {3, 3, 0};
    auto* eye = o->AddComponent<app::Eye>();
    eye->RUPos = {10, 10};
    eye->LUPos = {-10, 10};
    eye->RDPos = {10, -10};
    eye->LDPos = {-10, -10};
    eye->larp = larp;
    eye->MaxPause = pause;
    world.EndConstruction(o);
    return eye;
}

TEST_F(SceneDecorations, TheEyeJumpsOnlyToItsFivePoints) {
    // Pauses of at most 0.05 seconds fit many jumps into the 600 frames below.
    app::Eye* eye = MakeEye(world, 0, 0.05f);
    std::set<std::pair<float, float>> seen;
    for (int i = 0; i < 600; ++i) {
        Step();
        const engine::Vec3 p = eye->GetTransform().localPosition;
        // Exact floats serve as keys here because without gliding no values in between arise.
        seen.insert({p.x, p.y});
    }
    // Without gliding the eye sits exactly where it jumped (or at its start).
    const std::set<std::pair<float, float>> allowed{{3, 3},   {0, 0},    {-10, 10},
                                                    {10, 10}, {10, -10}, {-10, -10}};
    for (const auto& p : seen) {
        EXPECT_TRUE(allowed.contains(p)) << p.first << ", " << p.second;
    }
    // Six places are possible, counting the start. Asking for five leaves room for one point that
    // chance did not pick.
    EXPECT_GE(seen.size(), 5u);
    EXPECT_EQ(eye->center, (engine::Vec2{0, 0}));
}

TEST_F(SceneDecorations, TheEyeGlidesBackToItsLowerLeftPoint) {
    // The long pause keeps the eye from choosing a new point during the test, so its target stays
    // the lower left one.
    app::Eye* eye = MakeEye(world, 6, 1000);
    const engine::Vec3 before = eye->GetTransform().localPosition;
    Step();
    const engine::Vec3 after = eye->GetTransform().localPosition;
    // One frame moves it dt * larp of the way.
    const float f = headless.dt * 6;
    // With a dt of 1/60, for example, f is 0.1 and the eye goes from 3 to 3 - 13 * 0.1 = 1.7.
    EXPECT_FLOAT_EQ(after.x, before.x + (-10 - before.x) * f);
    EXPECT_FLOAT_EQ(after.y, before.y + (-10 - before.y) * f);
    headless.StepSeconds(5);
    // Each frame leaves a share of 1 - f of the distance, so the 13 units shrink to almost nothing
    // in 5 seconds but are not covered in equal steps. Hence a tolerance here.
    EXPECT_NEAR(eye->GetTransform().localPosition.x, -10, 1e-3);
    EXPECT_NEAR(eye->GetTransform().localPosition.y, -10, 1e-3);
}

TEST_F(SceneDecorations, StarsAreNamedOnceWhenAsked) {
    engine::SceneObject* sky = UIObject("Sky");
    for (int i = 0; i < 3; ++i) {
        UIObject("x", sky);
    }
    auto* stars = sky->AddComponent<app::Stars>();
    Step();
    // A frame without the flag must leave the names alone.
    EXPECT_EQ(sky->Child(0)->Name(), "x");
    // The flag works as a one-time request: the next frame numbers the children from 0, records
    // them in transformFind and clears the flag.
    stars->init = true;
    Step();
    EXPECT_EQ(sky->Child(0)->Name(), "Star_0");
    EXPECT_EQ(sky->Child(2)->Name(), "Star_2");
    EXPECT_EQ(stars->transformFind.size(), 3u);
    EXPECT_FALSE(stars->init);
    // A name changed afterwards must survive the next frame, which proves that the naming does not
    // run again.
    sky->Child(1)->SetName("moved");
    Step();
    EXPECT_EQ(sky->Child(1)->Name(), "moved");
}

// One case for the parallax test: the input to feed in and the tilt that should come out of it.
struct Tilt {
    const char* name;
    engine::Vec3 acceleration;
    std::vector<engine::KeyCode> keys;
    engine::Vec2 expected; // the tilt the layers see
};

// Adds parameters to the common fixture, so TEST_P can use its helpers while the plain tests stay
// on TEST_F.
class ParallaxTilt : public SceneDecorations, public ::testing::WithParamInterface<Tilt> {};

TEST_P(ParallaxTilt, EachLayerMovesMoreThanTheOneBefore) {
    const Tilt& t = GetParam();
    engine::SceneObject* root = world.CreateObjectUnderConstruction("Parallax");
    auto* parallax = root->AddComponent<app::ParallaxComponent>();
    std::vector<engine::RectTransform*> layers;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* layer = UIObject("Layer" + std::to_string(i), root);
        // Different starts in x and a shared y and z make it visible that layers move relative to
        // their own place and keep their depth.
        layer->GetTransform().localPosition = {10.0f * i, 5, 7};
        layers.push_back(layer->GetComponent<engine::RectTransform>());
        parallax->parallaxPictures.emplace_back(layers.back());
    }
    parallax->offset = 0.5f;
    parallax->boardSize = 4;
    world.EndConstruction(root);
    auto& input = world.GetService<engine::Input>();
    input.SetAcceleration(t.acceleration);
    // The keys are never released, so the tilt stays the same through all the frames below. The
    // acceleration is set in both cases; with arrow keys held, the expected tilt comes from the
    // keys alone.
    for (engine::KeyCode key : t.keys) {
        input.InjectKey(key, true);
    }
    // The first frame takes the start positions, then moves the layers once.
    Step();
    EXPECT_EQ(app::DeviceTilt(world), t.expected);
    // Layer i moves offset * tilt * i per frame: layer 0 never, layer 2 twice as far as layer 1.
    for (int i = 0; i < 4; ++i) {
        const engine::Vec3 p = layers[i]->GetTransform().localPosition;
        // For layer 2 and a tilt of 0.4 this is 20 + 0.5 * 0.4 * 2 = 20.4.
        EXPECT_FLOAT_EQ(p.x, 10.0f * i + 0.5f * t.expected.x * i) << i;
        EXPECT_FLOAT_EQ(p.y, 5 + 0.5f * t.expected.y * i) << i;
        EXPECT_FLOAT_EQ(p.z, 7);
    }
    // Each layer stops at its own board, i times as wide: the further ones go further.
    Step(200);
    // Without a board, layer 1 would have gone 0.2 * 200 = 40 units at a tilt of 0.4; the board
    // holds it within 4. Starting from 0 also requires layer 1 to have moved at all.
    float previous = 0;
    for (int i = 1; i < 4; ++i) {
        const float moved = std::abs(layers[i]->GetTransform().localPosition.x - 10.0f * i);
        EXPECT_LE(moved, 4.0f * i);
        EXPECT_GT(moved, previous) << i;
        previous = moved;
    }
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tilts, ParallaxTilt,
    ::testing::Values(Tilt{"DeviceAcceleration", {0.4f, -0.2f, -1}, {}, {0.4f, -0.2f}},
                      // On the desktop the arrow keys stand in for the tilt.
                      Tilt{"ArrowKeys",
                           {0.4f, -0.2f, -1},
                           {engine::KeyCode::LeftArrow, engine::KeyCode::UpArrow},
                           {-1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneDecorations, ParallaxMaterialShiftsItsSecondTexture) {
    auto material = std::make_shared<engine::Material>();
    auto* p = world.CreateObject("Back")->AddComponent<app::ParallaxMaterial>();
    // The test and the component share one material, so the shift can be read back from the test's
    // own pointer.
    p->BGmaterial = material;
    p->offsetSize = 0.2f;
    world.GetService<engine::Input>().SetAcceleration({0.5f, -1, 0});
    // The offset follows from the tilt and the size: 0.5 * 0.2 = 0.1 and -1 * 0.2 = -0.2.
    Step();
    EXPECT_EQ(material->GetTextureOffset(engine::Material::PropertyToId("_TexB")),
              (engine::Vec2{0.1f, -0.2f}));
}

TEST_F(SceneDecorations, DisapireControllerFeedsOnlyMaterialsWithTheProperty) {
    auto with = std::make_shared<engine::Material>();
    // Setting a value is what gives this material the property; the other one is left without it.
    with->SetFloat("_Dissolve", 0);
    auto without = std::make_shared<engine::Material>();
    auto* d = world.CreateObject("Ghost")->AddComponent<app::DisapireController>();
    d->Name = "_Dissolve";
    // The empty entry in the middle must be passed over, not end the loop or crash it.
    d->mat = {with, nullptr, without};
    d->value = 0.6f;
    Step();
    EXPECT_FLOAT_EQ(with->GetFloat("_Dissolve"), 0.6f);
    // Writing to the material regardless would have created the property, so its absence shows
    // that it was checked for first.
    EXPECT_FALSE(without->HasProperty("_Dissolve"));
}

TEST_F(SceneDecorations, SpeedControllGrowsItsValueByTheFrameTime) {
    auto m = std::make_shared<engine::Material>();
    m->SetFloat("_Flow", 0);
    auto* s = world.CreateObject("River")->AddComponent<app::SpeedControll>();
    s->speed = 2;
    s->name = "_Flow";
    s->mat = m;
    Step(30);
    // The value is a sum of 30 small float steps, so it is compared with a tolerance.
    EXPECT_NEAR(m->GetFloat("_Flow"), 30 * headless.dt * 2, 1e-4);
    // The running total is kept in speedControl, and the material receives that same number.
    EXPECT_FLOAT_EQ(s->speedControl, m->GetFloat("_Flow"));
}

TEST_F(SceneDecorations, SetCoverFindsItsKeyInAnyCase) {
    pbtest::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Resources" / "Covers");
    // Four tiny pictures and a cover template binding two of them to "winter".
    for (const char* name : {"SnowFront", "SnowBack", "SunFront", "SunBack"}) {
        // All four files hold the same picture, so the checks below depend on which texture was
        // set, not on how it looks.
        std::filesystem::copy_file(PB_SOURCE_DIR "/assets/Resources/Textures/PopUp/Cloud.png",
                                   folder.Path() / "Resources" / "Covers" /
                                       (std::string(name) + ".png"));
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. The second materials entry has no value on purpose.
    std::ofstream(folder.Path() / "Resources" / "Cover.json") << R"({
        "name": "Cover",
        "components": [{"type": "CoverReplacementBehaviour", "fields": {
            "coverBindings": [
                {"key": "summer", "value": {"key": "Covers/SunFront", "value": "Covers/SunBack"}},
                {"key": "winter", "value": {"key": "Covers/SnowFront", "value": "Covers/SnowBack"}}
            ],
            "materials": [{"key": {"color": "#FF0000"}, "value": {"color": "#00FF00"}},
                          {"key": {"color": "#0000FF"}}]
        }}]})";
    auto& assets = world.GetService<engine::Assets>();
    // Keys are looked up under Resources in this folder: "Covers/SnowFront" means
    // Resources/Covers/SnowFront.png.
    assets.SetRoot(folder.Path());
    auto cover = assets.LoadTemplate("Cover");
    ASSERT_TRUE(cover.Ok()) << cover.ErrorText();
    auto* c = engine::Instantiate(world, **cover)->GetComponent<app::CoverReplacementBehaviour>();
    ASSERT_EQ(c->coverBindings.size(), 2u);
    ASSERT_EQ(c->materials.size(), 2u);
    // SetCover has to cope with this null: it still sets the front texture of the pair and leaves
    // the missing back alone.
    EXPECT_EQ(c->materials[1].value, nullptr);

    // Called by name with a string argument, and in capitals although the binding's key is
    // "winter".
    EXPECT_TRUE(engine::CallMethod(*c, "SetCover", std::string("WINTER")));
    const auto snowFront = *assets.LoadTexture("Covers/SnowFront");
    const auto snowBack = *assets.LoadTexture("Covers/SnowBack");
    EXPECT_EQ(c->materials[0].key->mainTexture, snowFront);
    EXPECT_EQ(c->materials[0].value->mainTexture, snowBack);
    EXPECT_EQ(c->materials[1].key->mainTexture, snowFront);

    // No binding has this key, so the winter cover must stay in place.
    c->SetCover("autumn");
    EXPECT_EQ(c->materials[0].key->mainTexture, snowFront);
}

TEST_F(SceneDecorations, ABindingThatIsNotAPairDoesNotLoad) {
    pbtest::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Resources");
    // A plain string stands where a key and value pair is expected. Loading must fail, and the
    // error must name the field so that the faulty entry can be found.
    std::ofstream(folder.Path() / "Resources" / "Cover.json") << R"({"name": "Cover",
        "components": [{"type": "CoverReplacementBehaviour",
                        "fields": {"coverBindings": ["winter"]}}]})";
    auto& assets = world.GetService<engine::Assets>();
    assets.SetRoot(folder.Path());
    auto cover = assets.LoadTemplate("Cover");
    ASSERT_FALSE(cover.Ok());
    EXPECT_NE(cover.ErrorText().find("coverBindings"), std::string::npos) << cover.ErrorText();
}

TEST_F(SceneDecorations, TheCameraFollowsTheAnchorAndJoinsItsParentAfterASecond) {
    engine::SceneObject* rig = world.CreateObject("Rig");
    // The rig's offset of 1 in x and the anchor's 2 in y make the world position (1, 2, 0), so a
    // camera given the anchor's local position would be noticed.
    rig->GetTransform().localPosition = {1, 0, 0};
    engine::SceneObject* anchor = world.CreateObject("Anchor", rig);
    anchor->GetTransform().localPosition = {0, 2, 0};
    anchor->GetTransform().SetLocalEulerAngles({0, 90, 0});
    engine::SceneObject* camera = world.CreateObject("Camera");
    auto* follow = anchor->AddComponent<app::CameraLerp>();
    follow->camera = camera;
    Step();
    EXPECT_EQ(camera->GetTransform().Position(), (engine::Vec3{1, 2, 0}));
    EXPECT_NEAR(camera->GetTransform().EulerAngles().y, 90, 1e-3);
    // The camera takes the anchor's place from the first frame, but it keeps its own place in the
    // hierarchy until the second is over.
    EXPECT_EQ(camera->Parent(), nullptr);
    headless.StepSeconds(1.05);
    // It joins the rig, the anchor's parent, and so becomes the anchor's sibling, not its child.
    EXPECT_EQ(camera->Parent(), rig);
    // Moving the anchor after the join shows that the following goes on: the camera must reach the
    // new world position although the rig itself has not moved.
    anchor->GetTransform().localPosition = {0, 3, 0};
    Step();
    EXPECT_EQ(camera->GetTransform().Position(), (engine::Vec3{1, 3, 0}));
}

} // namespace
