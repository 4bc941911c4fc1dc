// The gift-catching game: the start, presents along their paths at their speed, lanes by swipe,
// catches through the sack's trigger volume only, the score and the win.
#include "app/page_behaviours/SantaGame.hpp"
#include "app/page_behaviours/MeshokBehaviour.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

// The game adds a number to this prefix to get a template's key: the missing-template test sets
// the prefix to "Nothing" with a giftCount of 1 and finds "Nothing1" in the log.
constexpr const char* Gifts = "Prefabs/ARContent/Play/Gifts/Gift";

// Parameters only, so every trigger set stays set until the test takes it.
std::shared_ptr<const engine::AnimatorController> Parameters() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->parameters = {{"Position", engine::AnimParamType::Int, 0},
                     {"Jump", engine::AnimParamType::Trigger, 0},
                     {"Final", engine::AnimParamType::Trigger, 0}};
    c->states.emplace_back().name = "Idle";
    return c;
}

// Make builds a whole page around one game and Play starts that game, so a test calls Make first
// and may then move the sack, swipe or change fields. The raw pointers belong to the world, so a
// pointer to an object that may be destroyed during a test is held as an engine::Ref instead.
class SantaGameTest : public uitest::ScreenTest {
  protected:
    app::SantaGame* game = nullptr;
    engine::SceneObject* gameObject = nullptr;
    engine::SceneObject* sack = nullptr;
    engine::SceneObject* popup = nullptr;
    engine::SceneObject* shown = nullptr; // an object of enableObjects
    engine::SceneObject* caughtFx = nullptr;
    engine::SceneObject* missedFx = nullptr;
    engine::Button* start = nullptr;
    engine::Text* score = nullptr;
    // Filled by Make in this order, and Make hands the entries to the game by index.
    std::vector<engine::Animator*> animators; // mouse, scene, santa

    void SetUp() override {
        uitest::ScreenTest::SetUp();
        // Swipe positions are pixels on this screen, so the width fixes how far a press must move
        // to change lanes.
        world.GetService<engine::Screen>().SetSize(200, 100);
    }

    // One path through `points`; the sack (a trigger volume) at `sackAt`.
    void Make(const std::vector<Vec3>& points, Vec3 sackAt, float speed = 1) {
        // The page stays under construction until all objects are wired, so the game gets its
        // references before EndConstruction brings it to life.
        engine::SceneObject* page = world.CreateObjectUnderConstruction("Page");
        // The order of the names decides the indices: 0 is the mouse, 1 the scene and 2 the santa.
        for (const char* name : {"Mouse", "Scene", "Santa"}) {
            engine::SceneObject* o = world.CreateObject(name, page);
            auto* a = o->AddComponent<engine::Animator>();
            a->controller = Parameters();
            animators.push_back(a);
        }
        engine::SceneObject* path = world.CreateObject("Path", page);
        for (Vec3 p : points) {
            world.CreateObject("Point", path)->GetTransform().localPosition = p;
        }
        sack = world.CreateObject("Sack", page);
        sack->GetTransform().localPosition = sackAt;
        // Half size on each axis: the box reaches 0.25 from its centre, so a sack at x = 3 has its
        // near side at 2.75, where the catching test expects the effect.
        sack->GetTransform().localScale = {0.5f, 0.5f, 0.5f};
        sack->AddComponent<engine::BoxCollider>()->isTrigger = true;
        sack->AddComponent<app::MeshokBehaviour>();
        popup = world.CreateObject("Popup", page);
        engine::SceneObject* b = world.CreateObject("Start", popup);
        b->AddComponent<engine::RectTransform>();
        start = b->AddComponent<engine::Button>();
        shown = world.CreateObject("Tree", page);
        // Hidden here, so that finding it active later proves that the game switched it on.
        shown->SetActive(false);
        engine::SceneObject* s = world.CreateObject("Score", page);
        s->AddComponent<engine::RectTransform>();
        score = s->AddComponent<engine::Text>();
        caughtFx = world.CreateObject("Caught", page);
        missedFx = world.CreateObject("Missed", page);
        // Both effects start hidden for the same reason: an active one can then be put down to a
        // catch or a miss.
        caughtFx->SetActive(false);
        missedFx->SetActive(false);
        gameObject = world.CreateObject("Game", page);
        game = gameObject->AddComponent<app::SantaGame>();
        game->_mouseAnimator = animators[0];
        game->_sceneAnimator = animators[1];
        game->_santaAnimator = animators[2];
        game->pathContainer = {path};
        game->enterPopup = popup;
        game->startButton = start;
        game->enableObjects = {shown};
        game->giftCount = 3;
        game->giftResourcePath = Gifts;
        game->giftCatchVFX = caughtFx;
        game->giftDownVFX = missedFx;
        game->_collectedCountText = score;
        game->speed = speed;
        world.EndConstruction(page);
        // One frame runs before the test looks, so the checks see the page after its first update.
        Step();
    }
    // The order matters: the event brings up the pop-up, and the button on it starts the game.
    // Emitting onClick calls the listeners directly, so no press enters the input that a swipe
    // could be read from.
    void Play() {
        app::MainContextView::DispatchStrangeEvent("E_IntroEnd");
        start->onClick.Emit();
    }
    // Null while no present is on its way; GiftAt needs one, so tests check this first where it is
    // in doubt.
    engine::SceneObject* Gift() { return game->GiftInFlight(); }
    Vec3 GiftAt() { return Gift()->GetTransform().Position(); }
    // Reads a trigger and clears it, so a second call returns false unless the game has set the
    // trigger again. That lets a test count separate triggers and prove that one was set once.
    bool Took(engine::Animator* a, const char* trigger) {
        const bool set = a->GetBool(trigger);
        a->ResetTrigger(trigger);
        return set;
    }
    engine::Input& In() { return world.GetService<engine::Input>(); }
    // A press at `fromX`, moved to each x of `to` (a frame each), then released.
    void Swipe(float fromX, std::vector<float> to, bool touch) {
        // Sends the same gesture as touch or mouse, so that one table of cases covers both. The
        // height stays at 50, which makes the movement purely horizontal.
        auto at = [&](float x, engine::TouchPhase phase) {
            if (touch) {
                In().InjectTouch(0, phase, {x, 50});
                return;
            }
            // The pointer moves before the button goes down; otherwise the press would begin at
            // the place where the last swipe ended.
            In().InjectMouseMove({x, 50});
            if (phase == engine::TouchPhase::Began) {
                In().InjectMouseButton(0, true);
            } else if (phase == engine::TouchPhase::Ended) {
                In().InjectMouseButton(0, false);
            }
        };
        at(fromX, engine::TouchPhase::Began);
        Step();
        for (float x : to) {
            at(x, engine::TouchPhase::Moved);
            Step();
        }
        // The release happens at the last position, so it adds no movement of its own.
        at(to.empty() ? fromX : to.back(), engine::TouchPhase::Ended);
        Step();
    }
};

TEST_F(SantaGameTest, TheIntroductionBringsTheStartPopUpAndItsButtonTheGame) {
    // The sack at y = 9 is far from the path along y = 0, so no catch can disturb the checks.
    // Other tests place it there for the same reason.
    Make({{0, 0, 0}, {4, 0, 0}}, {0, 9, 0});
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(score->Object().ActiveSelf());
    EXPECT_EQ(score->text, "0/25");
    EXPECT_EQ(Gift(), nullptr);
    app::MainContextView::DispatchStrangeEvent("E_IntroEnd");
    EXPECT_TRUE(popup->ActiveSelf());
    // The event alone must not start the game; that waits for the button.
    EXPECT_FALSE(game->_isGame);
    start->onClick.Emit();
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_TRUE(game->_isGame);
    EXPECT_TRUE(score->Object().ActiveSelf());
    ASSERT_NE(Gift(), nullptr);
    EXPECT_EQ(Gift()->Parent(), gameObject) << "presents are the game's children";
}

TEST_F(SantaGameTest, APresentFollowsItsWayPointsAtSpeedAndIsClearedAtTheEnd) {
    // The path is 3 + 4 = 7 units long, so at speed 2 a present needs 3.5 seconds. After 2.5
    // seconds it has gone 5 units: 3 to the corner and 2 up, which gives (3, 2, 0).
    Make({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {0, 9, 0}, 2);
    Play();
    // A Ref can still be asked about after the object is destroyed, which the check at the path's
    // end relies on.
    engine::Ref<engine::SceneObject> first = Gift();
    ASSERT_TRUE(first);
    // Two frames of travel at speed 2, since a sample can fall between frames.
    const float tolerance = 2 * headless.dt * 2;
    struct Sample {
        double at;
        Vec3 where;
    };
    const double begun = world.GetTime().time;
    for (Sample s : {Sample{0.75, {1.5f, 0, 0}}, Sample{1.5, {3, 0, 0}}, Sample{2.5, {3, 2, 0}},
                     Sample{3.4, {3, 3.8f, 0}}}) {
        // Steps by what is left until the sample's time, counted from the start, so frame rounding
        // does not add up from one sample to the next.
        headless.StepSeconds(s.at - (world.GetTime().time - begun));
        ASSERT_EQ(Gift(), first.Get()) << s.at;
        EXPECT_LT(Vec3::Distance(GiftAt(), s.where), tolerance) << s.at;
    }
    // Reaches about 3.6 seconds, just past the end at 3.5, so the next present has had at most 0.2
    // seconds to travel.
    headless.StepSeconds(0.2);
    EXPECT_TRUE(!first || first->MarkedForDestroy()) << "cleared at the path's end";
    EXPECT_TRUE(missedFx->ActiveSelf());
    EXPECT_LT(Vec3::Distance(missedFx->GetTransform().Position(), {3, 4, 0}), 0.01f);
    ASSERT_NE(Gift(), nullptr);
    EXPECT_NE(Gift(), first.Get()) << "the next present comes";
    EXPECT_LT(GiftAt().x, 0.2f * 2 + tolerance) << "on its way from the start";
    EXPECT_EQ(GiftAt().y, 0);
    EXPECT_EQ(game->_collectCount, 0) << "a missed present does not count";
    // The second present also needs 3.5 seconds, so it cannot show the effect again before this
    // check.
    headless.StepSeconds(1.0);
    EXPECT_FALSE(missedFx->ActiveSelf()) << "the effect goes after its time";
}

TEST_F(SantaGameTest, APresentSpinsByFiveHundredDegreesAboutSomeAxesOverFourSeconds) {
    // Every turn the spin can end at: -500, 0 or 500 degrees about each axis, not none.
    std::vector<engine::Quat> ends;
    // Three choices on three axes give 27 turns; leaving out the one without any rotation keeps
    // 26.
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            for (int z = -1; z <= 1; ++z) {
                if (x || y || z) {
                    ends.push_back(engine::Quat::Euler(Vec3{500.0f * x, 500.0f * y, 500.0f * z}));
                }
            }
        }
    }
    auto endsAt = [&](const engine::Quat& q) {
        for (const engine::Quat& e : ends) {
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped. A limit of 0.9999 accepts a difference of about 1.6 degrees.
            const float dot = q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w;
            if (std::abs(dot) > 0.9999f) {
                return true;
            }
        }
        return false;
    };
    // At speed 1 the 400 units outlast all four rounds of 4.1 seconds, so no present ends its path
    // while it is being watched.
    Make({{0, 0, 0}, {400, 0, 0}}, {0, 9, 0});
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        // A fixed seed makes the choice of axes repeatable, and four seeds try several choices.
        world.GetRandom().Seed(seed);
        // Called directly, without Play: a present can be sent off without the start button.
        game->StartMoveGift();
        engine::SceneObject* gift = Gift();
        headless.StepSeconds(3.0);
        EXPECT_FALSE(endsAt(gift->GetTransform().localRotation)) << "still turning at 3 s";
        headless.StepSeconds(1.1);
        EXPECT_TRUE(endsAt(gift->GetTransform().localRotation)) << seed;
    }
}

// The cases run one after another in the same game, so each starts in the lane the previous one
// left. The lanes go 0, -1, -1, 0, 1, 1, 0.
TEST_F(SantaGameTest, SwipesChangeLanesPastTheThresholdOncePerPress) {
    Make({{0, 0, 0}, {400, 0, 0}}, {0, 9, 0});
    Play();
    struct Case {
        float from;
        std::vector<float> to;
        bool touch;
        // The lane expected after the release, not the change made by this swipe.
        int lane;
    };
    // 200 pixels wide: 10 % is 20 pixels.
    const Case cases[] = {
        {100, {82}, true, 0},         // 9 %: nothing
        {100, {80}, false, -1},       // 10 % left
        {100, {80, 20, 0}, true, -1}, // further on the same press: still one change, and -1 stays
        {100, {120, 190}, false, 0},  // right: one lane per press
        {100, {125}, true, 1},        {100, {140}, true, 1}, // stops at 1
        {150, {100}, false, 0},
    };
    for (const Case& c : cases) {
        Swipe(c.from, c.to, c.touch);
        EXPECT_EQ(game->_positionIndex, c.lane) << c.from << " " << c.to.front();
        EXPECT_EQ(animators[0]->GetInteger("Position"), c.lane);
    }
}

TEST_F(SantaGameTest, SwipesDoNothingBeforeTheGame) {
    Make({{0, 0, 0}, {400, 0, 0}}, {0, 9, 0});
    // 80 pixels are well past the threshold of 20, so only the game not having started can keep
    // the lane at 0.
    Swipe(100, {20}, true);
    EXPECT_EQ(game->_positionIndex, 0);
}

TEST_F(SantaGameTest, OnlyTheSacksContactCatches) {
    Make({{0, 0, 0}, {6, 0, 0}}, {3, 2, 0});
    Play();
    // The lane says nothing: the sack is beside the path whatever the lane.
    for (int lane : {-1, 0, 1}) {
        game->_positionIndex = lane;
        // Three half seconds and the 5 seconds below make 6.5, more than the 6 a present needs, so
        // one passes the sack completely.
        headless.StepSeconds(0.5);
    }
    headless.StepSeconds(5);
    EXPECT_EQ(game->_collectCount, 0);
    EXPECT_FALSE(Took(animators[0], "Jump"));
    // On the path, it catches.
    sack->GetTransform().localPosition = {3, 0, 0};
    engine::Ref<engine::SceneObject> gift = Gift();
    // The frame limit ends the loop if no catch comes; the check below then fails instead of the
    // test hanging.
    for (int frame = 0; frame < 600 && game->_collectCount == 0; ++frame) {
        Step();
    }
    EXPECT_EQ(game->_collectCount, 1);
    EXPECT_EQ(score->text, "1/25");
    EXPECT_TRUE(Took(animators[0], "Jump"));
    EXPECT_TRUE(!gift || gift->MarkedForDestroy());
    EXPECT_TRUE(caughtFx->ActiveSelf());
    EXPECT_LT(std::abs(caughtFx->GetTransform().Position().x - 2.75f), 0.1f)
        << "the effect where the present touched the sack";
    ASSERT_NE(Gift(), nullptr);
    EXPECT_LT(GiftAt().x, 0.1f) << "the next present starts its path";
}

TEST_F(SantaGameTest, TheTwentyFifthCatchWinsOnce) {
    // The sack at the path's start: every present is caught in the step after it comes.
    Make({{0, 0, 0}, {60, 0, 0}}, {0, 0, 0});
    Play();
    int jumps = 0;
    // The game clears _isGame on the win, which ends the loop; 400 frames leave room for 25
    // catches.
    for (int frame = 0; frame < 400 && game->_isGame; ++frame) {
        Step();
        // Taken after each frame, because a trigger left set would hide the next jump and the
        // count would come out too low.
        jumps += Took(animators[0], "Jump") ? 1 : 0;
    }
    EXPECT_EQ(game->_collectCount, 25);
    EXPECT_EQ(jumps, 24) << "no jump for the winning catch";
    EXPECT_FALSE(game->_isGame);
    for (engine::Animator* a : animators) {
        EXPECT_TRUE(Took(a, "Final")) << a->Object().Name();
    }
    EXPECT_EQ(score->text, "25/25");
    // 120 further frames give a late present, catch or second trigger time to show up.
    Step(120);
    EXPECT_EQ(Gift(), nullptr) << "no present after the win";
    EXPECT_EQ(game->_collectCount, 25);
    for (engine::Animator* a : animators) {
        EXPECT_FALSE(Took(a, "Final")) << "once";
    }
    EXPECT_TRUE(gameObject->ActiveSelf());
    // The win leaves the game object active; it is this event that hides it.
    app::MainContextView::DispatchStrangeEvent("E_FinalEnd");
    EXPECT_FALSE(gameObject->ActiveSelf());
}

TEST_F(SantaGameTest, AColliderInTheSackBeforeTheGameIsNoCatch) {
    Make({{0, 0, 0}, {60, 0, 0}}, {0, 0, 0});
    // Without a position of its own the ball sits at the origin, inside the sack, and Play has not
    // been called.
    engine::SceneObject* ball = world.CreateObject("Ball");
    ball->AddComponent<engine::SphereCollider>();
    Step(5);
    EXPECT_EQ(game->_collectCount, 0);
    EXPECT_EQ(Gift(), nullptr);
    EXPECT_FALSE(ball->MarkedForDestroy());
}

TEST_F(SantaGameTest, AMissingPresentTemplateIsLoggedAndShowsNone) {
    Make({{0, 0, 0}, {6, 0, 0}}, {0, 9, 0});
    game->giftResourcePath = "Prefabs/ARContent/Play/Gifts/Nothing";
    // With one kind of present the number added to the prefix can only be 1, so the logged key is
    // known in advance.
    game->giftCount = 1;
    Play();
    EXPECT_TRUE(Logged("Prefabs/ARContent/Play/Gifts/Nothing1 Resource is null"));
    EXPECT_EQ(Gift(), nullptr);
}

// With no second point there is nowhere to travel to, and the present is neither moved nor cleared
// as having arrived. The same object must still be in flight after 3 seconds.
TEST_F(SantaGameTest, APathOfOnePointKeepsThePresentWhereItCame) {
    Make({{5, 0, 0}}, {0, 9, 0});
    Play();
    engine::SceneObject* gift = Gift();
    ASSERT_NE(gift, nullptr);
    const Vec3 at = GiftAt();
    headless.StepSeconds(3);
    EXPECT_EQ(Gift(), gift);
    EXPECT_EQ(GiftAt(), at);
}

TEST_F(SantaGameTest, GoingAwayStopsListening) {
    Make({{0, 0, 0}, {6, 0, 0}}, {0, 9, 0});
    // Compared with a count taken beforehand, since the game need not be the sole listener to this
    // event. For the other two events, none may remain.
    const int before = Bus().ListenerCount(app::EventKey("E_MeshokTriggerEnter"));
    world.Destroy(gameObject);
    // The destruction is given a frame to take effect before the listeners are counted.
    Step();
    EXPECT_EQ(Bus().ListenerCount(app::EventKey("E_MeshokTriggerEnter")), before - 1);
    EXPECT_EQ(Bus().ListenerCount(app::EventKey("E_IntroEnd")), 0);
    EXPECT_EQ(Bus().ListenerCount(app::EventKey("E_FinalEnd")), 0);
}

} // namespace
