/*
 * Compares the easing curves with tables of expected numbers, then runs real tweens in a headless
 * world that is stepped by hand. A test starts a tween on a component, advances the world by a
 * known time and checks the value the tween has written. Tweens without an explicit ease run
 * linearly, so most expected numbers are a plain share of the way between start and end. The later
 * tests cover how tweens end: by completion, by a kill or with their target, and also from inside
 * a callback.
 */
#include "engine/tween/Tweens.hpp"
#include "engine/scene/FieldCodec.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace engine;

namespace {

// One curve with its expected results; values[i] belongs to Times[i].
struct EaseRow {
    Ease ease;
    std::array<float, 5> values; // at t = 0, 0.25, 0.5, 0.75, 1
};

// Values of Penner's equations in their (t, b, c, d) form with b = 0, c = 1, d = 1 and the
// default overshoot 1.70158 for Back and Elastic.
const EaseRow PennerTable[] = {
    {Ease::Linear, {0.0f, 0.2500000f, 0.5000000f, 0.7500000f, 1.0f}},
    {Ease::InSine, {0.0f, 0.0761205f, 0.2928932f, 0.6173166f, 1.0000000f}},
    {Ease::OutSine, {0.0f, 0.3826834f, 0.7071068f, 0.9238795f, 1.0f}},
    {Ease::InOutSine, {0.0f, 0.1464466f, 0.5000000f, 0.8535534f, 1.0f}},
    {Ease::InQuad, {0.0f, 0.0625000f, 0.2500000f, 0.5625000f, 1.0f}},
    {Ease::OutQuad, {0.0f, 0.4375000f, 0.7500000f, 0.9375000f, 1.0f}},
    {Ease::InOutQuad, {0.0f, 0.1250000f, 0.5000000f, 0.8750000f, 1.0f}},
    {Ease::InCubic, {0.0f, 0.0156250f, 0.1250000f, 0.4218750f, 1.0f}},
    {Ease::OutCubic, {0.0f, 0.5781250f, 0.8750000f, 0.9843750f, 1.0f}},
    {Ease::InOutCubic, {0.0f, 0.0625000f, 0.5000000f, 0.9375000f, 1.0f}},
    {Ease::InQuart, {0.0f, 0.0039062f, 0.0625000f, 0.3164062f, 1.0f}},
    {Ease::OutQuart, {0.0f, 0.6835938f, 0.9375000f, 0.9960938f, 1.0f}},
    {Ease::InOutQuart, {0.0f, 0.0312500f, 0.5000000f, 0.9687500f, 1.0f}},
    {Ease::InQuint, {0.0f, 0.0009766f, 0.0312500f, 0.2373047f, 1.0f}},
    {Ease::OutQuint, {0.0f, 0.7626953f, 0.9687500f, 0.9990234f, 1.0f}},
    {Ease::InOutQuint, {0.0f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0f}},
    {Ease::InExpo, {0.0f, 0.0055243f, 0.0312500f, 0.1767767f, 1.0f}},
    {Ease::OutExpo, {0.0f, 0.8232233f, 0.9687500f, 0.9944757f, 1.0f}},
    {Ease::InOutExpo, {0.0f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0f}},
    {Ease::InCirc, {0.0f, 0.0317542f, 0.1339746f, 0.3385622f, 1.0f}},
    {Ease::OutCirc, {0.0f, 0.6614378f, 0.8660254f, 0.9682458f, 1.0f}},
    {Ease::InOutCirc, {0.0f, 0.0669873f, 0.5000000f, 0.9330127f, 1.0f}},
    {Ease::InBack, {0.0f, -0.0641366f, -0.0876975f, 0.1825903f, 1.0000000f}},
    {Ease::OutBack, {0.0000000f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0f}},
    {Ease::InOutBack, {0.0f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0f}},
    {Ease::InElastic, {0.0f, -0.0055243f, -0.0528837f, -0.1223789f, 1.0f}},
    {Ease::OutElastic, {0.0f, 0.7008444f, 0.9783663f, 1.0055243f, 1.0f}},
    {Ease::InOutElastic, {0.0f, 0.0257967f, 0.5000000f, 1.0018578f, 1.0f}},
    {Ease::InBounce, {0.0f, 0.0273438f, 0.2343750f, 0.5273438f, 1.0f}},
    {Ease::OutBounce, {0.0f, 0.4726562f, 0.7656250f, 0.9726562f, 1.0f}},
    {Ease::InOutBounce, {0.0f, 0.1171875f, 0.5000000f, 0.8828125f, 1.0f}},
};

// Like EaseRow, with the two extra arguments of EaseValue. The first is the overshoot for the Back
// curves and the amplitude for the Elastic ones.
struct EaseParamRow {
    Ease ease;
    float overshootOrAmplitude;
    float period;
    std::array<float, 5> values;
};

// Where the period is 0, the OutElastic numbers fit a period of 0.3: at t = 0.25 the value is 1 +
// 2^-2.5 * sin((0.25 - 0.075) * 2 pi / 0.3) = 0.9116. InBack with overshoot 1 is t * t * (2t - 1),
// which gives -0.03125 at 0.25 and 0 at 0.5.
const EaseParamRow PennerParamTable[] = {
    {Ease::InBack, 1.0f, 0.0f, {0.0000000f, -0.0312500f, 0.0000000f, 0.2812500f, 1.0000000f}},
    {Ease::OutElastic, 1.0f, 0.0f, {0.0000000f, 0.9116117f, 1.0156250f, 1.0055243f, 1.0000000f}},
    {Ease::InOutElastic, 2.0f, 0.5f, {0.0000000f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0000000f}},
};

// Quarters are exact in binary, so the sample times themselves add no rounding error.
constexpr std::array<float, 5> Times{0, 0.25f, 0.5f, 0.75f, 1};

TEST(EaseTest, EveryEaseMatchesPennersEquations) {
    // Fails when an ease is added to the enum without a row in the table. The null pointer carries
    // only the type whose names are wanted.
    EXPECT_EQ(std::size(PennerTable), EnumNames(static_cast<Ease*>(nullptr)).size());
    for (const EaseRow& row : PennerTable) {
        for (size_t i = 0; i < Times.size(); ++i) {
            // The tolerance leaves room for the seven decimals of the table and for float
            // arithmetic.
            EXPECT_NEAR(EaseValue(row.ease, Times[i]), row.values[i], 2e-6f)
                << EnumName(row.ease) << " at " << Times[i];
        }
    }
}

TEST(EaseTest, OvershootAmplitudeAndPeriodAreHonoured) {
    for (const EaseParamRow& row : PennerParamTable) {
        for (size_t i = 0; i < Times.size(); ++i) {
            EXPECT_NEAR(EaseValue(row.ease, Times[i], row.overshootOrAmplitude, row.period),
                        row.values[i], 2e-6f)
                << EnumName(row.ease) << " at " << Times[i];
        }
    }
}

// A component with a colour and a float, standing in for a graphic.
class Swatch : public Component {
  public:
    // The colour test counts on these numbers: halfway to white, red 0.2 becomes 0.6 and alpha 0.8
    // becomes 0.9.
    Color color{0.2f, 0.4f, 0.6f, 0.8f};
    float level = 0;
};

// Gives each test a new world with one object that carries both tween targets. The world comes
// from the base class and is therefore ready when the tweens reference is bound to its service.
class TweensTest : public pbtest::WorldTest {
  protected:
    TweensTest() : tweens(world.GetService<Tweens>()) {
        object = world.CreateObject("element");
        rect = object->AddComponent<RectTransform>();
        swatch = object->AddComponent<Swatch>();
    }
    // 10 frames of 0.1 s make one second.
    void Frames(int n) { world.StepFrames(n, 0.1f); }

    Tweens& tweens;
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;
    Swatch* swatch = nullptr;
};

TEST_F(TweensTest, StartValueIsTakenWhenTheDelayEndsAndCompletionRunsOnce) {
    int completed = 0;
    rect->anchoredPosition = {100, 0};
    tweens.AnchorPos(*rect, {0, 0}, 1).SetDelay(0.5f).OnComplete([&] { ++completed; });
    Frames(2);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{100, 0}));
    rect->anchoredPosition = {200, 40}; // moved during the delay: this is the start value
    // Three frames use up the rest of the 0.5 s delay and five more are half of the tween, so x is
    // halfway from 200 to 0 and y halfway from 40 to 0. A start value taken at creation would have
    // given x = 50.
    Frames(3 + 5);
    EXPECT_NEAR(rect->anchoredPosition.x, 100, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition.y, 20, 1e-3f);
    Frames(5);
    // Compared exactly: the last step has to land on the end value, without leftover rounding from
    // the summed frame times.
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // Further frames must not run the callback of the finished tween again.
    Frames(3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweensTest, KillByTargetStopsWhereItStandsWithoutCompleting) {
    int completed = 0;
    auto count = [&] { ++completed; };
    tweens.AnchorPos(*rect, {100, 0}, 1).OnComplete(count);
    tweens.Scale(*rect, 2, 1).OnComplete(count);
    // Sits on the same object but has the swatch as its target, so killing by rect must leave it
    // running.
    TweenHandle other = tweens.Alpha(*swatch, ColorOf(*swatch), 0, 1).OnComplete(count).Handle();
    Frames(5);
    // The count covers both tweens of rect, the position and the scale.
    EXPECT_EQ(tweens.Kill(rect), 2);
    Vec2 stopped = rect->anchoredPosition;
    Frames(10);
    EXPECT_EQ(rect->anchoredPosition, stopped);
    EXPECT_NEAR(stopped.x, 50, 1e-3f);
    EXPECT_EQ(completed, 1); // only the untouched alpha tween completed
    // The handle outlives its tween: after completion it can still be asked and answers that
    // nothing is active.
    EXPECT_FALSE(tweens.IsActive(other));
    EXPECT_FLOAT_EQ(swatch->color.a, 0);
}

TEST_F(TweensTest, BackwardsRunsFromTheEndValueToTheStartValue) {
    object->GetTransform().localScale = {5, 5, 5};
    int completed = 0;
    // Started backwards, the tween jumps to its end value 1 and runs towards the start value 5.
    // After a tenth of the time it stands at 1 + 0.1 * 4 = 1.4.
    tweens.Scale(*rect, 1, 1).PlayBackwards().OnComplete([&] { ++completed; });
    Frames(1);
    EXPECT_NEAR(object->GetTransform().localScale.x, 1.4f, 1e-4f);
    Frames(9);
    EXPECT_EQ(object->GetTransform().localScale, (Vec3{5, 5, 5}));
    EXPECT_EQ(completed, 1);

    // Turned round while running: goes back the way it came.
    rect->anchoredPosition = {0, 0};
    // The reference is used again three frames later, while the tween is still running and the
    // list has not changed.
    Tween& t = tweens.AnchorPos(*rect, {100, 0}, 1);
    Frames(3);
    // Three frames forward reached 30. One frame back gives 20 and two more arrive at 0, where the
    // tween ends without playing the full second.
    t.PlayBackwards();
    Frames(1);
    EXPECT_NEAR(rect->anchoredPosition.x, 20, 1e-3f);
    Frames(2);
    EXPECT_NEAR(rect->anchoredPosition.x, 0, 1e-3f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweensTest, RotationModes) {
    Transform& tr = object->GetTransform();
    struct Row {
        float start, end;
        RotateMode mode;
        // FastBeyond360 takes the numbers as they are: a quarter of 720 is 180. Normal takes the
        // shorter way: from 350 to 10 is +20, so a quarter gives 355, and from 0 to 270 is -90, so
        // a quarter gives -22.5, read as 337.5.
        float atQuarter; // angle about z after a quarter of the time, in 0..360
    };
    const Row rows[] = {
        {0, 720, RotateMode::FastBeyond360, 180}, // spins two turns
        {0, 360, RotateMode::FastBeyond360, 90},  // one full turn
        {350, 10, RotateMode::Normal, 355},       // the short way through 0
        {0, 270, RotateMode::Normal, 337.5f},     // -90 the short way
    };
    for (const Row& r : rows) {
        tr.SetLocalEulerAngles({0, 0, r.start});
        tweens.Rotate(*rect, {0, 0, r.end}, 1, r.mode);
        world.StepFrames(1, 0.25f);
        EXPECT_NEAR(tr.LocalEulerAngles().z, r.atQuarter, 0.05f) << r.start << "->" << r.end;
        // More than the remaining 0.75 s, so the tween is over before the next row sets a new
        // start angle.
        Frames(10);
        // Measures the angle between the rotations and not between the numbers, since an end of
        // 720 or 360 is the same rotation as 0.
        EXPECT_NEAR(Quat::Angle(tr.localRotation, Quat::Euler({0, 0, r.end})), 0, 0.05f);
    }
}

TEST_F(TweensTest, ColourAlphaAndFloat) {
    tweens.ColorTo(*swatch, ColorOf(*swatch), Color::White(), 1);
    Frames(5);
    EXPECT_NEAR(swatch->color.r, 0.6f, 1e-5f);
    EXPECT_NEAR(swatch->color.a, 0.9f, 1e-5f);
    Frames(5);
    EXPECT_EQ(swatch->color, Color::White());

    swatch->color = {0.1f, 0.2f, 0.3f, 1};
    // InQuad has covered 0.5 * 0.5 = 0.25 of the way at half time, so alpha has gone from 1 down
    // to 0.75.
    tweens.Alpha(*swatch, 0, 1).SetEase(Ease::InQuad);
    Frames(5);
    EXPECT_EQ(swatch->color.r, 0.1f); // colour kept
    EXPECT_NEAR(swatch->color.a, 0.75f, 1e-5f);

    // Works through a getter and a setter. From 0 to 8 in 2 s, ten frames are half the time and
    // give 4; the alpha tween above runs out meanwhile.
    tweens.Float(
        swatch, [&] { return swatch->level; }, [&](float v) { swatch->level = v; }, 8, 2);
    Frames(10);
    EXPECT_NEAR(swatch->level, 4, 1e-4f);
}

TEST_F(TweensTest, ShakeComesBackToItsStartAnglesAndRepeatsWithTheSameSeed) {
    Transform& tr = object->GetTransform();
    auto run = [&](bool fadeOut) {
        // The shake draws from the world's random numbers, so the same seed before each run is
        // what makes two paths comparable.
        world.GetRandom().Seed(7);
        tr.SetLocalEulerAngles({0, 0, 30});
        tweens.ShakeRotation(*rect, 1, {0, 0, 90}, 10, 45, fadeOut);
        std::vector<float> path;
        // Ten steps of 0.05 s record the first half of the one-second shake.
        for (int i = 0; i < 10; ++i) {
            world.StepFrames(1, 0.05f);
            path.push_back(tr.LocalEulerAngles().z);
        }
        // Another 0.6 s goes past the end, where the angle must be back at 30.
        Frames(6);
        EXPECT_NEAR(tr.LocalEulerAngles().z, 30, 1e-3f);
        return path;
    };
    std::vector<float> first = run(true);
    EXPECT_EQ(first, run(true));
    bool moved = false;
    // Without this check, a shake that does nothing would pass the comparison of the two equal
    // runs.
    for (float z : first) {
        moved = moved || std::fabs(z - 30) > 5;
    }
    EXPECT_TRUE(moved);
    // With the same seed, only the fade-out flag can make the paths differ.
    EXPECT_NE(first, run(false));
}

TEST_F(TweensTest, ATweenOfADestroyedTargetIsDroppedWithoutCompleting) {
    int completed = 0;
    tweens.AnchorPos(*rect, {100, 0}, 1).OnComplete([&] { ++completed; });
    // The tween is already under way when its target goes. The 12 frames after that would be more
    // than enough for it to complete.
    Frames(2);
    world.Destroy(object);
    Frames(12);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweensTest, CallbacksMayChangeTheListDuringTheWalk) {
    SceneObject* second = world.CreateObject("second");
    auto* rect2 = second->AddComponent<RectTransform>();
    enum Change { KillOther, StartNew };
    for (Change change : {KillOther, StartNew}) {
        int rect2Done = 0;
        // This tween is created before the one on rect2 and both are due in the same frame, so its
        // callback runs while the other still waits for its turn in the walk.
        tweens.AnchorPos(*rect, {1, 0}, 0.1f).OnComplete([&, change] {
            if (change == KillOther) {
                tweens.Kill(rect2);
            } else {
                tweens.AnchorPos(*rect, {2, 0}, 0.1f);
            }
        });
        tweens.AnchorPos(*rect2, {1, 0}, 0.1f).OnComplete([&] { ++rect2Done; });
        Frames(1);
        if (change == KillOther) {
            // The killed tween was due in this very frame, yet it must neither complete nor stay
            // in the list.
            EXPECT_EQ(rect2Done, 0);
            EXPECT_EQ(tweens.ActiveCount(), 0);
        } else {
            EXPECT_EQ(rect2Done, 1);
            // The one left is the tween started in the callback.
            EXPECT_EQ(tweens.ActiveCount(), 1);
            EXPECT_EQ(rect->anchoredPosition.x, 1); // the new tween starts next frame
            Frames(1);
            EXPECT_EQ(rect->anchoredPosition.x, 2);
        }
    }
}

TEST_F(TweensTest, AdvancesOnScaledTime) {
    // With time stopped, frames still pass but the tween gets no time and rect stays at 0.
    world.GetTime().timeScale = 0;
    tweens.AnchorPos(*rect, {100, 0}, 1);
    Frames(5);
    EXPECT_EQ(rect->anchoredPosition.x, 0);
    world.GetTime().timeScale = 2;
    // Two frames of 0.1 s at double speed count as 0.4 s, which is 40 of the 100 units.
    Frames(2);
    EXPECT_NEAR(rect->anchoredPosition.x, 40, 1e-3f);
}

} // namespace
