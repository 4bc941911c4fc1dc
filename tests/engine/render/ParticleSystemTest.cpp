/*
 * Runs particle systems in a headless world with a fixed frame length and checks counts, motion,
 * repeatability and loading from a template. The fixture configures a system while its object is
 * inactive, then activates it, which starts it playing; tests step the world and read the live
 * particles. Because the frame length is fixed, expected counts can be worked out frame by frame.
 */
#include "engine/render/ParticleSystem.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace {

using namespace engine;

// Frames of an eighth of a second: exact in binary, so ages and times add up exactly.
constexpr float Frame = 0.125f;

class ParticleSystemTest : public ::testing::Test {
  protected:
    pbtest::HeadlessWorld headless{Frame};
    // Refers into the headless world, so it has to be declared after it.
    World& world = headless.world;
    // The object is inactive while the component is added and set up, so playing starts with the
    // final settings. The rate is zeroed first: a test that does not ask for emission over time
    // gets only its bursts or Emit calls.
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& set) {
        SceneObject* o = world.CreateObject("Sparks");
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->rateOverTime = 0;
        set(*ps);
        o->SetActive(true);
        return ps;
    }
    // The count after each of `frames` frames.
    std::vector<int> Counts(ParticleSystem& ps, int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            headless.Step();
            out.push_back(ps.ParticleCount());
        }
        return out;
    }
};

TEST_F(ParticleSystemTest, CountsOverTimeFollowRateBurstsAndLifetime) {
    struct Case {
        const char* what;
        std::function<void(ParticleSystem&)> set;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"8 a second living 1 s: one a frame, steady at 8",
         [](ParticleSystem& p) {
             // One is born each frame and lives 8 frames, so from the ninth frame on one dies for
             // each one born.
             p.rateOverTime = 8;
             p.startLifetime = {1, 1};
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 8, 8}},
        {"12 a second: one and a half a frame",
         [](ParticleSystem& p) {
             // The half left over is carried to the next frame: 1.5, 3, 4.5 and 6 in total give 1,
             // 3, 4 and 6. After four frames of life deaths balance births.
             p.rateOverTime = 12;
             p.startLifetime = {0.5f, 0.5f};
         },
         {1, 3, 4, 6, 6, 6, 6, 6}},
        {"bursts of 5 at 0 and 3 at 0.5 in a 1 s loop, living 0.3 s",
         [](ParticleSystem& p) {
             // A particle is counted at ages 0, 0.125 and 0.25 and is gone at 0.375. The second
             // burst falls in the fifth frame, and the loop starts again in the ninth.
             p.duration = 1;
             p.bursts = {{0, 5}, {0.5f, 3}};
             p.startLifetime = {0.3f, 0.3f};
         },
         {5, 5, 5, 0, 3, 3, 3, 0, 5, 5}},
        {"one cycle of 0.5 s that does not loop",
         [](ParticleSystem& p) {
             // Four frames emit one each; with two frames of life the count stays at 2, then runs
             // down to 0 once the cycle is over.
             p.looping = false;
             p.duration = 0.5f;
             p.rateOverTime = 8;
             p.startLifetime = {0.25f, 0.25f};
         },
         {1, 2, 2, 2, 1, 0, 0}},
        {"a start delay of 0.25 s",
         [](ParticleSystem& p) {
             // Two whole frames pass before the first birth.
             p.startDelay = 0.25f;
             p.rateOverTime = 8;
             p.startLifetime = {1, 1};
         },
         {0, 0, 1, 2, 3}},
        {"a pool of 5",
         [](ParticleSystem& p) {
             // The rate asks for 10 a frame, but no more than 5 may live at once.
             p.maxParticles = 5;
             p.rateOverTime = 80;
             p.startLifetime = {1, 1};
         },
         {5, 5, 5}},
        {"emission off",
         [](ParticleSystem& p) {
             p.emissionEnabled = false;
             p.rateOverTime = 80;
         },
         {0, 0}},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = Make(c.set);
        // The length of the expected list decides how many frames are run.
        EXPECT_EQ(Counts(*ps, static_cast<int>(c.counts.size())), c.counts) << c.what;
        world.DestroyImmediate(&ps->Object());
    }
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinishClearRemovesThemAtOnce) {
    ParticleSystem* ps = Make([](ParticleSystem& p) {
        p.rateOverTime = 8;
        p.startLifetime = {1, 1};
    });
    // Ten frames reach the steady state, with the 8 particles one frame apart in age. That is why
    // exactly one dies in each frame after the stop.
    Counts(*ps, 10);
    ASSERT_EQ(ps->ParticleCount(), 8);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(Counts(*ps, 9), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Counts(*ps, 4);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()) << "clearing does not stop the emission";
    // Emission went on through the clear, so the count grows from zero again at one a frame.
    EXPECT_EQ(Counts(*ps, 2), (std::vector<int>{1, 2}));

    ps->Pause();
    // A copy, so it can be compared after the paused frames: neither age nor position may move on.
    Vec3 before = ps->Particles()[0].position;
    EXPECT_EQ(Counts(*ps, 3), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(ps->Particles()[0].position, before);
    ps->Play();
    // Resumes with the two particles it had, and does not start over.
    EXPECT_EQ(Counts(*ps, 1), (std::vector<int>{3}));

    // With true, the living particles are removed as well.
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Object().SetActive(false);
    ps->Object().SetActive(true);
    EXPECT_TRUE(ps->IsPlaying()) << "plays again on enable";
    // Adds its particles at once, without waiting for a frame.
    ps->Emit(4);
    EXPECT_EQ(ps->ParticleCount(), 4);
}

// Two runs from the same seed give the same particles; another seed others.
TEST_F(ParticleSystemTest, SeededRunsGiveTheSameParticles) {
    // The world's generator is seeded before the system is made, so all its draws come after the
    // seed. The particles are copied out before the object that holds them is destroyed.
    auto run = [this](uint64_t seed) {
        world.GetRandom().Seed(seed);
        ParticleSystem* ps = Make([](ParticleSystem& p) {
            p.rateOverTime = 40;
            p.startLifetime = {0.5f, 2};
            p.startSpeed = {0.1f, 0.4f};
            p.startSize = {0.01f, 0.05f};
            p.startColor = {{1, 0, 0, 1}, {0, 0, 1, 1}};
            p.shape = EmitterShape::Sphere;
            p.gravity = {0, -1, 0};
        });
        Counts(*ps, 20);
        std::vector<ParticleSystem::Particle> out = ps->Particles();
        world.DestroyImmediate(&ps->Object());
        return out;
    };
    // Compares exactly, with no tolerance: the same seed has to give the same floats.
    auto same = [](const std::vector<ParticleSystem::Particle>& a,
                   const std::vector<ParticleSystem::Particle>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (!(a[i].position == b[i].position) || !(a[i].color == b[i].color) ||
                a[i].size != b[i].size || a[i].lifetime != b[i].lifetime) {
                return false;
            }
        }
        return true;
    };
    auto first = run(7), again = run(7), other = run(8);
    // Keeps the comparison from passing on empty lists. Five are born each frame and live at least
    // four frames, so about 20 are alive even with the shortest lives.
    ASSERT_GT(first.size(), 20u);
    EXPECT_TRUE(same(first, again));
    EXPECT_FALSE(same(first, other));
}

TEST_F(ParticleSystemTest, ShapesEmitWhereTheySayAndParticlesMoveAndFall) {
    struct Case {
        EmitterShape shape;
        std::function<bool(const ParticleSystem::Particle&)> holds;
        const char* what;
    };
    const Case cases[] = {
        {EmitterShape::Cone,
         [](const auto& p) {
             // Born on a disc of radius 0.5 at z = 0 with 0.125 s of flight, at most 25 degrees
             // off +z.
             Vec3 born = p.position - p.velocity * Frame;
             // Speed is 1, so the velocity's z is the cosine of its angle to +z. The extra 0.0001
             // and 0.01 degrees leave room for rounding.
             return std::fabs(born.z) < 1e-4f && born.x * born.x + born.y * born.y <= 0.2501f &&
                    p.velocity.z >= std::cos(25.01f * Deg2Rad);
         },
         "cone"},
        {EmitterShape::Sphere,
         [](const auto& p) { return (p.position - p.velocity * Frame).Length() <= 0.5001f; },
         "sphere"},
        {EmitterShape::Box,
         [](const auto& p) {
             // One frame of flight is taken back to find the birthplace, which must lie within
             // half the box size on each axis: 0.5, 0.25 and 0.05.
             Vec3 born = p.position - p.velocity * Frame;
             return std::fabs(born.x) <= 0.5001f && std::fabs(born.y) <= 0.2501f &&
                    std::fabs(born.z) <= 0.0501f && p.velocity.z > 0.999f;
         },
         "box"},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = Make([&](ParticleSystem& p) {
            p.shape = c.shape;
            p.shapeRadius = 0.5f;
            p.shapeAngle = 25;
            p.shapeBoxSize = {1, 0.5f, 0.1f};
            p.startSpeed = {1, 1};
        });
        // Emitted before the step, so each particle has flown for exactly one frame when it is
        // checked.
        ps->Emit(50);
        headless.Step();
        ASSERT_EQ(ps->ParticleCount(), 50);
        for (const auto& p : ps->Particles()) {
            ASSERT_TRUE(c.holds(p)) << c.what;
        }
        world.DestroyImmediate(&ps->Object());
    }
    ParticleSystem* falling = Make([](ParticleSystem& p) {
        p.shape = EmitterShape::Point;
        p.startSpeed = {0, 0};
        p.gravity = {0, -8, 0};
    });
    // Gravity changes the velocity before the move in each frame; the other order would give
    // -0.125 after two frames.
    falling->Emit(1);
    headless.Step(2); // v = -1 then -2: y = -0.125 - 0.25
    EXPECT_NEAR(falling->Particles()[0].position.y, -0.375f, 1e-6f);
}

TEST_F(ParticleSystemTest, LifetimeCurvesAndTemplatesGiveTheirValues) {
    // Values between keys are interpolated linearly: 0.25 is half way from 0 to 2, and 0.75 half
    // way from 2 to 1. A default curve gives 1, which leaves what it multiplies unchanged.
    LifetimeCurve grow{{{0, 0}, {0.5f, 2}, {1, 1}}};
    EXPECT_FLOAT_EQ(grow.Evaluate(0.25f), 1);
    EXPECT_FLOAT_EQ(grow.Evaluate(0.75f), 1.5f);
    EXPECT_FLOAT_EQ(LifetimeCurve{}.Evaluate(0.3f), 1);
    LifetimeGradient fade{{{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}}};
    EXPECT_EQ(fade.Evaluate(0.5f), (Color{1, 0.5f, 0.5f, 0.5f}));

    pbtest::TempFolder folder;
    std::filesystem::create_directories(folder / "Resources");
    // Ranges may be written as a pair or as a single number, and a burst as its time and count.
    std::ofstream(folder / "Resources/Sparks.json") << R"({"name": "Sparks", "components": [
        {"type": "ParticleSystem", "fields": {"startLifetime": [0.5, 1.5], "rateOverTime": 0,
         "startSize": 0.02,
         "startColor": ["#FFCC00", "#FF6600"], "bursts": [[0, 12]], "shape": "Sphere",
         "colorOverLifetime": [[0, "#FFFFFFFF"], [1, "#FFFFFF00"]],
         "sizeOverLifetime": [[0, 1], [1, 0]], "simulationSpace": "World",
         "material": {"alphaMode": "Additive"}}}]})";
    auto& assets = world.GetService<Assets>();
    assets.SetRoot(folder.Path());
    auto t = assets.LoadTemplate("Sparks");
    ASSERT_TRUE(t.Ok()) << t.ErrorText();
    auto* ps = Instantiate(world, **t)->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->startLifetime.min, 0.5f);
    EXPECT_EQ(ps->startLifetime.max, 1.5f);
    EXPECT_EQ(ps->startSize.min, 0.02f);
    EXPECT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->colorOverLifetime.keys.size(), 2u);
    EXPECT_EQ(ps->simulationSpace, SimulationSpace::World);
    EXPECT_EQ(ps->material->alphaMode, AlphaMode::Additive);
    // With a rate of 0 and lives of at least 0.5 s, the count after one frame is the burst alone.
    headless.Step();
    EXPECT_EQ(ps->ParticleCount(), 12) << "played on enable, burst at 0";
}

} // namespace
