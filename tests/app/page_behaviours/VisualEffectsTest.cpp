// Visual effects: the sound of an animation state, the effects manager, particle effects from
// animation events, material properties fed every frame, lamps glowing in turn, and light
// cookies and projectors keeping their size as the content is scaled.
#include "app/page_behaviours/FXActivator.hpp"
#include "app/page_behaviours/LightCookieScaler.hpp"
#include "app/page_behaviours/VFXController.hpp"
#include "app/page_behaviours/VFXMaterialChenger.hpp"
#include "app/page_behaviours/VFXSceneLightController.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// Runs the visual-effects behaviours in a headless world and checks what they leave on scene
// objects, materials, lights and projectors. A test builds its objects, sets the behaviour's
// public fields, moves time on with Step or StepSeconds, and then reads the results back. Stepping
// matters, since most of the expected changes are looked for after a frame has run. The
// CookieScale tests go further: they write a page template to a temporary folder, load and place
// it, and compare sizes before and after a change of scale. Several tests also compare exact log
// messages, so those texts are part of what is held in place.
class VisualEffects : public pbtest::WorldTest {};

// Makes a clip of constant samples, 48000 to the second, so Clip(2) holds 96000. It is long enough
// to be still playing when the tests look, and its name is what the sound's holder object is
// expected to carry.
std::shared_ptr<engine::AudioClip> Clip(float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "Chime";
    clip->samples.assign(static_cast<size_t>(seconds * 48000), 0.1f);
    return clip;
}

// The state info keeps a pointer to its name, so the string is static: a local one would be gone
// by the time the behaviour reads it.
engine::AnimatorStateInfo State(bool loop) {
    static const std::string name = "Glow";
    return {&name, 0, 1, loop};
}

TEST_F(VisualEffects, FXActivatorPlaysWhileTheStateRunsAndLetsGoAfterIt) {
    auto behaviour = engine::StateMachineBehaviour::Create("FXActivator");
    ASSERT_NE(behaviour, nullptr);
    // The negative delay is given on purpose: entering the state is expected to bring TrackDelay
    // up to 0, so the sound starts at once.
    behaviour->Load(nlohmann::json{{"TrackDelay", -2}, {"volume", 0.5}, {"SpeedAudioPitch", 1.5}});
    auto& fx = static_cast<app::FXActivator&>(*behaviour);
    fx._audio = Clip(2);
    engine::SceneObject* o = world.CreateObject("Toy");
    auto* animator = o->AddComponent<engine::Animator>();
    engine::SceneObject* listener = world.CreateObject("Ear");
    listener->GetTransform().localPosition = {1, 2, 3};
    // The camera stands away from the toy, so the position check after the update can tell
    // following the camera from staying at the parent.
    fx.camera = listener;

    fx.OnStateEnter(*animator, State(true));
    EXPECT_FLOAT_EQ(fx.TrackDelay, 0);
    engine::SceneObject* holder = fx._SFX.Get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Name(), "Chime");
    EXPECT_EQ(holder->Parent(), o);
    engine::AudioSource* source = holder->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);

    fx.OnStateUpdate(*animator, State(true));
    // The holder is a child of the toy, yet its world position must be the camera's.
    EXPECT_EQ(holder->GetTransform().Position(), (engine::Vec3{1, 2, 3}));

    fx.OnStateExit(*animator, State(true));
    EXPECT_EQ(fx._SFX.Get(), nullptr);
    // The activator has already dropped its own reference, so the test needs one that turns empty
    // when the object is destroyed. The sound must outlast the exit by a tenth of a second: it is
    // there after 0.05 s and gone after 0.15 s.
    engine::Ref<engine::SceneObject> kept(holder);
    headless.StepSeconds(0.05);
    EXPECT_TRUE(kept);
    headless.StepSeconds(0.1);
    EXPECT_FALSE(kept);
}

// Disabled by its machine while the state still runs (the page switched off): the sound goes as
// on leaving the state, and a later exit or disable lets nothing go twice.
TEST_F(VisualEffects, FXActivatorDisabledLetsItsSoundGoATenthOfASecondLater) {
    app::FXActivator fx;
    fx._audio = Clip(2);
    engine::SceneObject* o = world.CreateObject("Toy");
    auto* animator = o->AddComponent<engine::Animator>();
    fx.OnStateEnter(*animator, State(true));
    // Copied before the disable, because that call empties _SFX while the object itself lives on
    // for a moment.
    engine::Ref<engine::SceneObject> holder = fx._SFX;
    ASSERT_TRUE(holder);

    engine::StateMachineBehaviour& hooks = fx;
    hooks.OnDisable(*animator);
    EXPECT_EQ(fx._SFX.Get(), nullptr);
    // By now _SFX is empty, so both calls must cope with having nothing to release.
    fx.OnStateExit(*animator, State(true));
    hooks.OnDisable(*animator);
    headless.StepSeconds(0.05);
    EXPECT_TRUE(holder);
    headless.StepSeconds(0.1);
    EXPECT_FALSE(holder);
    EXPECT_EQ(o->ChildCount(), 0);
}

// A missing clip is reported and tolerated: no holder object may be left under the toy. The
// message is matched with its spelling as it stands, so rewording the log breaks this test.
TEST_F(VisualEffects, FXActivatorWithoutAClipSaysSoAndPlaysNothing) {
    app::FXActivator fx;
    engine::SceneObject* o = world.CreateObject("Toy");
    auto* animator = o->AddComponent<engine::Animator>();
    fx.OnStateEnter(*animator, State(false));
    EXPECT_EQ(fx._SFX.Get(), nullptr);
    EXPECT_EQ(o->ChildCount(), 0);
    EXPECT_TRUE(headless.log.Contains("StateMashine dosen't have audio clip"));
}

TEST_F(VisualEffects, FXActivatorGoneTakesItsSoundAtOnce) {
    engine::SceneObject* o = world.CreateObject("Toy");
    auto* animator = o->AddComponent<engine::Animator>();
    // Declared outside the inner block so that it can be asked about the sound after the activator
    // has been destroyed.
    engine::Ref<engine::SceneObject> holder;
    {
        app::FXActivator fx;
        fx._audio = Clip(1);
        fx.OnStateEnter(*animator, State(false));
        holder = fx._SFX;
        ASSERT_TRUE(holder);
    }
    // No step is taken in between, so the activator's destruction must remove the sound itself,
    // without the tenth of a second that leaving the state allows.
    EXPECT_FALSE(holder);
}

TEST_F(VisualEffects, FXManagerIsTheSceneManagerWhileItLives) {
    engine::SceneObject* o = world.CreateObject("Effects");
    auto* manager = o->AddComponent<app::FXManager>();
    Step();
    EXPECT_EQ(app::FXManager::instanse, manager);
    world.Destroy(o);
    // The static pointer is compared after a step, once the destruction has been carried out. If
    // it were not cleared, later users would hold a dangling manager.
    Step();
    EXPECT_EQ(app::FXManager::instanse, nullptr);
}

TEST_F(VisualEffects, VFXControllerStartsAndEndsItsEffect) {
    engine::SceneObject* effect = world.CreateObject("Sparks");
    // The effect starts switched off, so its being active later is the work of StartVFX.
    effect->SetActive(false);
    auto* first = world.CreateObject("A", effect)->AddComponent<engine::ParticleSystem>();
    auto* second = world.CreateObject("B", effect)->AddComponent<engine::ParticleSystem>();
    // With playOnAwake off, merely activating the effect does not start the systems; StartVFX has
    // to play them itself. The high rate lets a single short step emit something: 0.02 s at 600 a
    // second would be 12 particles for each system.
    first->playOnAwake = second->playOnAwake = false;
    first->rateOverTime = second->rateOverTime = 600;
    // A child without a particle system stands among the others, so walking the children must cope
    // with finding none.
    world.CreateObject("NoParticles", effect);
    engine::SceneObject* o = world.CreateObject("Wand");
    auto* vfx = o->AddComponent<app::VFXController>();
    vfx->VFX = effect;
    auto controller = std::make_shared<engine::AnimatorController>();
    // The trigger's name has to match the one the controller raises. The single state has no
    // transitions, so nothing uses the trigger up before it is read.
    controller->parameters = {{"End", engine::AnimParamType::Trigger, 0}};
    engine::AnimState idle;
    idle.name = "Idle";
    controller->states = {idle};
    auto* other = world.CreateObject("Other")->AddComponent<engine::Animator>();
    other->controller = controller;
    vfx->AnimatorOtherObjects = other;
    Step();

    // The methods are called by name, as animation events do, so renaming one breaks this at run
    // time and not when compiling.
    EXPECT_TRUE(engine::CallMethod(*vfx, "StartVFX"));
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    Step();
    EXPECT_GT(first->ParticleCount() + second->ParticleCount(), 0);

    EXPECT_TRUE(engine::CallMethod(*vfx, "EndVFX"));
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_TRUE(engine::CallMethod(*vfx, "OtherObjectsAnimationEnd"));
    EXPECT_TRUE(other->GetBool("End"));
}

TEST_F(VisualEffects, VFXMaterialChengerWritesItsFloatIntoEveryMaterial) {
    engine::SceneObject* o = world.CreateObject("Portal");
    auto* renderer = o->AddComponent<engine::MeshRenderer>();
    auto shared = std::make_shared<engine::Material>();
    // Both slots hold the same material. Writing straight into it would satisfy the value checks
    // too, which is why the last check looks at the shared object itself.
    renderer->SetSharedMaterials({shared, shared});
    auto* writer = o->AddComponent<app::VFXMaterialChenger>();
    writer->Name = "_Cut";
    writer->MeshRenderer = renderer;
    writer->material_float = 0.25f;
    Step();
    for (const auto& m : renderer->SharedMaterials()) {
        EXPECT_FLOAT_EQ(m->GetFloat("_Cut"), 0.25f);
    }
    // Changed after the first step, so a writer that set the property once at the start would fail
    // here.
    writer->material_float = 0.75f;
    Step();
    EXPECT_FLOAT_EQ(renderer->SharedMaterials()[1]->GetFloat("_Cut"), 0.75f);
    // The renderers' own copies change; the shared material stays as it was.
    EXPECT_FALSE(shared->HasProperty("_Cut"));
}

TEST_F(VisualEffects, VFXMaterialPositionFeedsTheProjectorsMaterialWhenItHasTheProperty) {
    engine::SceneObject* target = world.CreateObject("Target");
    target->GetTransform().localPosition = {0.5f, -0.25f, 2};
    engine::SceneObject* o = world.CreateObject("Beam");
    auto* projector = o->AddComponent<engine::Projector>();
    projector->material = std::make_shared<engine::Material>();
    // Setting any value makes the property exist, which the writer requires before it writes.
    projector->material->SetVector("_Center", {});
    auto* writer = o->AddComponent<app::VFXMaterialPosition>();
    writer->Name = "_Center";
    writer->pos = target;
    // A different material is put in first, so the comparison after the step shows that the
    // projector's own one has replaced it.
    writer->mat = std::make_shared<engine::Material>();
    Step();
    EXPECT_EQ(writer->mat, projector->material);
    // The target's world position fills x, y and z, and w is 1, as for a point.
    EXPECT_EQ(projector->material->GetVector(engine::Material::PropertyToId("_Center")),
              (engine::Vec4{0.5f, -0.25f, 2, 1}));

    // A material without the property is left alone.
    auto other = std::make_shared<engine::Material>();
    writer->mat = other;
    Step();
    EXPECT_FALSE(other->HasProperty("_Center"));
}

TEST_F(VisualEffects, VFXPlanePortalWritesTheOriginWithoutAnObject) {
    auto a = std::make_shared<engine::Material>();
    auto b = std::make_shared<engine::Material>();
    engine::SceneObject* o = world.CreateObject("Portal");
    auto* portal = o->AddComponent<app::VFXPlanePortal>();
    portal->Name = "_Hole";
    // The empty entry sits in the middle, so b is reached only if the loop skips it and goes on.
    portal->mat = {a, nullptr, b};
    // The nines show that the origin is really written. Material b starts without the property and
    // is expected to receive it all the same, unlike with VFXMaterialPosition.
    a->SetVector("_Hole", {9, 9, 9, 9});
    Step();
    EXPECT_EQ(a->GetVector(engine::Material::PropertyToId("_Hole")), (engine::Vec4{0, 0, 0, 1}));
    EXPECT_EQ(b->GetVector(engine::Material::PropertyToId("_Hole")), (engine::Vec4{0, 0, 0, 1}));
    engine::SceneObject* mover = world.CreateObject("Mover");
    mover->GetTransform().localPosition = {1, 2, 3};
    // Assigned after the portal has already run, so the object has to be looked up anew on the
    // next step.
    portal->Obj = mover;
    Step();
    EXPECT_EQ(b->GetVector(engine::Material::PropertyToId("_Hole")), (engine::Vec4{1, 2, 3, 1}));
}

TEST_F(VisualEffects, VFXSceneLightControllerSwapsEvenAndOddLampsEveryTimer) {
    engine::SceneObject* o = world.CreateObject("Lamps");
    auto* lights = o->AddComponent<app::VFXSceneLightController>();
    std::vector<engine::SceneObject*> halos;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* lamp = world.CreateObject("Lamp" + std::to_string(i));
        // Each lamp gets a material of its own, since a shared one could not show neighbours in
        // different states.
        lamp->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            std::make_shared<engine::Material>());
        halos.push_back(world.CreateObject("Halo", lamp));
        lights->Lamps.emplace_back(lamp);
    }
    lights->Timer = 0.5f;
    // Spells the lamps as a string, lamp 0 first, with 1 for a glowing one: "1010" means lamps 0
    // and 2. Along the way it checks that a lamp's halo is active exactly when its PowerMagic is
    // 1.
    auto glowing = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            const bool on = lights->lampMat[static_cast<size_t>(i)]->GetFloat("PowerMagic") == 1;
            EXPECT_EQ(on, halos[static_cast<size_t>(i)]->ActiveSelf()) << i;
            s += on ? '1' : '0';
        }
        return s;
    };
    Step();
    // The list is filled by the controller during the step. Its size is asserted before glowing()
    // indexes four entries.
    ASSERT_EQ(lights->lampMat.size(), 4u);
    // Each lamp's own material: the lamps' renderers draw with what the controller writes.
    EXPECT_EQ(lights->lampMat[0],
              lights->Lamps[0]->GetComponent<engine::MeshRenderer>()->SharedMaterials()[0]);
    EXPECT_EQ(glowing(), "1010");
    // The checks fall at about 0.45, 0.55 and 1.05 s, on either side of the swaps near 0.5 and 1.0
    // s, so small differences in step length do not matter.
    headless.StepSeconds(0.45);
    EXPECT_EQ(glowing(), "1010");
    headless.StepSeconds(0.1);
    EXPECT_EQ(glowing(), "0101");
    headless.StepSeconds(0.5);
    EXPECT_EQ(glowing(), "1010");
}

// A page template with a point light and a projector carrying the scaler, placed as the page
// loader places content: under "ARContent" on a target, then given its size.
class CookieScale : public VisualEffects {
  protected:
    pbtest::TempFolder folder;
    engine::SceneObject* target = nullptr;
    engine::SceneObject* content = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(folder.Path() / "Resources");
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before a test loads it.
        std::ofstream(folder.Path() / "Resources" / "Page.json") << R"({
            "name": "Page", "scale": [0.5, 0.5, 0.5],
            "children": [
                {"name": "Lamp", "scale": [2, 2, 2], "components": [
                    {"type": "Light", "fields": {"type": "Point", "range": 0.6, "cookieSize": 0.3}},
                    {"type": "LightCookieScaler"}]},
                {"name": "Sun", "components": [
                    {"type": "Light", "fields": {"type": "Directional", "cookieSize": 4}},
                    {"type": "LightCookieScaler"}]},
                {"name": "Beam", "components": [
                    {"type": "Projector", "fields": {"orthographicSize": 0.2, "farClipPlane": 2}},
                    {"type": "LightCookieScaler"}]}
            ]})";
        world.GetService<engine::Assets>().SetRoot(folder.Path());
        target = world.CreateObject("marker017");
        // A scale outside the content, so the scalers have to measure through all the parents and
        // not just the page.
        target->GetTransform().localScale = {1.5f, 1.5f, 1.5f};
    }
    // Places the page at the given scale and returns its root. The scalers take their reference
    // during Instantiate, while the root still has the template's 0.5, so sizes change by scale /
    // 0.5: Place(3) gives 6 and Place(0.5) gives 1.
    engine::SceneObject* Place(float scale) {
        auto page = world.GetService<engine::Assets>().LoadTemplate("Page");
        EXPECT_TRUE(page.Ok()) << page.ErrorText();
        content = world.CreateObject("ARContent", target);
        engine::SceneObject* instance = engine::Instantiate(world, **page, content);
        instance->GetTransform().localScale = {1, 1, 1};
        instance->GetTransform().localScale = {scale, scale, scale};
        Step();
        return instance;
    }
};

TEST_F(CookieScale, ContentAtThreeTimesItsSizeHasCookiesRangesAndProjectionsThreeTimesAsLarge) {
    engine::SceneObject* page = Place(3);
    auto* lamp = page->FindChild("Lamp")->GetComponent<engine::Light>();
    auto* sun = page->FindChild("Sun")->GetComponent<engine::Light>();
    auto* beam = page->FindChild("Beam")->GetComponent<engine::Projector>();
    // The template's own root scale of 0.5 gave way to 3: six times the template's sizes.
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.3f * 6);
    EXPECT_FLOAT_EQ(lamp->range, 0.6f * 6);
    // Sun's own scale is 1, so it measures 0.5 * 1.5 = 0.75 at set-up and 3 * 1.5 = 4.5 now. That
    // is 6 again, since an object's own scale cancels out of the ratio. A directional light's
    // range is left alone.
    EXPECT_FLOAT_EQ(sun->cookieSize, 4.0f * 6);
    EXPECT_FLOAT_EQ(sun->range, engine::SceneDefaults::LightRange);
    EXPECT_FLOAT_EQ(beam->orthographicSize, 0.2f * 6);
    EXPECT_FLOAT_EQ(beam->farClipPlane, 2.0f * 6);
    auto* scaler = page->FindChild("Lamp")->GetComponent<app::LightCookieScaler>();
    // The type tells what was found on the object: 3 for the point light, 2 for the directional
    // light and 1 for the projector. It stays 0 until set-up has succeeded.
    EXPECT_EQ(scaler->emmiterType, 3);
    EXPECT_EQ(page->FindChild("Sun")->GetComponent<app::LightCookieScaler>()->emmiterType, 2);
    EXPECT_EQ(page->FindChild("Beam")->GetComponent<app::LightCookieScaler>()->emmiterType, 1);
    // The own x-scale counts twice: 2 * (2 * 0.5 * 1 * 1.5) at set-up, 2 * (2 * 3 * 1.5) now.
    EXPECT_FLOAT_EQ(scaler->defaultGlobalScale, 3);
    EXPECT_FLOAT_EQ(scaler->currantGlobalScale, 18);
}

TEST_F(CookieScale, HalfSizeContentHalvesTheCookieAndTheRange) {
    engine::SceneObject* page = Place(0.5f);
    auto* lamp = page->FindChild("Lamp")->GetComponent<engine::Light>();
    // Placed at the template's own 0.5, the ratio is 1 and the sizes are unchanged. Going to 0.25
    // halves them.
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.3f);
    EXPECT_FLOAT_EQ(lamp->range, 0.6f);
    page->GetTransform().localScale = {0.25f, 0.25f, 0.25f};
    Step();
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.15f);
    EXPECT_FLOAT_EQ(lamp->range, 0.3f);
}

TEST_F(CookieScale, ContentMadeAtScaleZeroIsSetUpOnceItHasASize) {
    // With a zero scale above it, the scaler would take 0 as its reference and later divide by it,
    // so set-up has to wait.
    target->GetTransform().localScale = {0, 0, 0};
    engine::SceneObject* page = Place(3);
    auto* lamp = page->FindChild("Lamp")->GetComponent<engine::Light>();
    auto* beam = page->FindChild("Beam")->GetComponent<engine::Projector>();
    auto* scaler = page->FindChild("Lamp")->GetComponent<app::LightCookieScaler>();
    Step(2);
    // Nothing to measure against yet: the template's sizes stay, none of them infinite or NaN.
    EXPECT_EQ(scaler->emmiterType, 0);
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.3f);
    EXPECT_FLOAT_EQ(lamp->range, 0.6f);
    EXPECT_FLOAT_EQ(beam->orthographicSize, 0.2f);
    EXPECT_FLOAT_EQ(beam->farClipPlane, 2.0f);

    target->GetTransform().localScale = {1.5f, 1.5f, 1.5f};
    Step();
    EXPECT_EQ(scaler->emmiterType, 3);
    // Set-up happens now, with the page already at 3: 2 * (2 * 3 * 1.5) = 18. The template's sizes
    // therefore belong to this scale, and the root's 0.5 plays no part.
    EXPECT_FLOAT_EQ(scaler->defaultGlobalScale, 18);
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.3f);
    target->GetTransform().localScale = {3, 3, 3};
    Step();
    // Doubling the target gives 2 * (2 * 3 * 3) = 36 against 18, so everything doubles.
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.6f);
    EXPECT_FLOAT_EQ(lamp->range, 1.2f);
    EXPECT_FLOAT_EQ(beam->orthographicSize, 0.4f);
    EXPECT_FLOAT_EQ(beam->farClipPlane, 4.0f);
    // Waiting for a size must not be reported as a missing light or projector.
    EXPECT_EQ(headless.log.Count(
                  "GetComponent (Light == NULL AND Projector == NULL) OR transform == NULL"),
              0);
}

TEST_F(CookieScale, ContentShrunkToNothingComesBackAtItsSizes) {
    engine::SceneObject* page = Place(0.5f);
    auto* lamp = page->FindChild("Lamp")->GetComponent<engine::Light>();
    page->GetTransform().localScale = {0, 0, 0};
    Step();
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0);
    EXPECT_FLOAT_EQ(lamp->range, 0);
    // The sizes must be worked out from the remembered template values. Multiplying the light's
    // current sizes would leave them at 0 for good.
    page->GetTransform().localScale = {0.5f, 0.5f, 0.5f};
    Step();
    EXPECT_FLOAT_EQ(lamp->cookieSize, 0.3f);
    EXPECT_FLOAT_EQ(lamp->range, 0.6f);
}

TEST_F(VisualEffects, LightCookieScalerWithoutLightOrProjectorScalesNothing) {
    engine::SceneObject* o = world.CreateObject("Nothing");
    auto* scaler = o->AddComponent<app::LightCookieScaler>();
    // Three steps but one message: the missing component is reported once, not on each frame.
    Step(3);
    EXPECT_EQ(scaler->emmiterType, 0);
    EXPECT_EQ(headless.log.Count(
                  "GetComponent (Light == NULL AND Projector == NULL) OR transform == NULL"),
              1);
}

TEST_F(VisualEffects, LightCookieScalerSwitchedOffLeavesTheLightAlone) {
    // Built under construction so that the scaler is already switched off when EndConstruction
    // brings the object to life.
    engine::SceneObject* o = world.CreateObjectUnderConstruction("Lamp");
    auto* light = o->AddComponent<engine::Light>();
    light->cookieSize = 0.4f;
    auto* scaler = o->AddComponent<app::LightCookieScaler>();
    scaler->active = false;
    world.EndConstruction(o);
    // A scaler set up at scale 1 would now measure 4 * 4 = 16, so a cookie still at 0.4 shows that
    // it did not run.
    o->GetTransform().localScale = {4, 4, 4};
    Step();
    EXPECT_FLOAT_EQ(light->cookieSize, 0.4f);
    EXPECT_FALSE(scaler->activePrevious);
}

} // namespace
