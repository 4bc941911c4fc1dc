// Taps on a page: the main character's next animation while idle, objects of the scene hit by
// a ray from the camera, the idle countdown that ends the page, the finish button.
#include "app/page_behaviours/FinishButtonTrigger.hpp"
#include "app/page_behaviours/HitToAnimator.hpp"
#include "app/page_behaviours/TapAnimation.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

// Idle, and one state per trigger that returns to Idle after `length` seconds.
std::shared_ptr<const engine::AnimatorController> Character(const std::vector<std::string>& names,
                                                            float length = 1) {
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimState idle;
    idle.name = "Idle";
    idle.loop = true;
    // Idle has to be pushed first: the return transitions below name it by index 0.
    c->states.push_back(idle);
    for (const std::string& n : names) {
        c->parameters.push_back({n, engine::AnimParamType::Trigger, 0});
        engine::AnimState s;
        s.name = n + "State";
        s.length = length;
        engine::AnimTransition back;
        back.to = 0;
        // The return has no condition, so the exit time alone brings the character back.
        back.hasExitTime = true;
        s.transitions.push_back(back);
        c->states.push_back(s);
        engine::AnimTransition go;
        // Transitions refer to states and parameters by index, so this has to follow both pushes.
        // With {"Wave", "Jump"}, Jump is state 2, because Idle takes 0, but parameter 1.
        go.to = static_cast<int>(c->states.size()) - 1;
        go.conditions.push_back(
            {static_cast<int>(c->parameters.size()) - 1, engine::ConditionMode::If, 0});
        // A trigger can fire from any state, so this controller does not itself protect a running
        // animation. The tests of taps while busy therefore depend on TapAnimation holding the
        // trigger back.
        c->anyState.push_back(go);
    }
    return c;
}

// Shared base for the tap tests. The base SetUp runs first, then the screen becomes 200 x 100,
// which puts its centre at the (100, 50) used by most taps.
class TapHitTest : public uitest::ScreenTest {
  protected:
    void SetUp() override {
        uitest::ScreenTest::SetUp();
        world.GetService<engine::Screen>().SetSize(200, 100);
    }
    engine::Input& In() { return world.GetService<engine::Input>(); }
    // A finger down at `from` one frame and up at `to` the next.
    void Tap(Vec2 from, Vec2 to) {
        In().InjectTouch(0, engine::TouchPhase::Began, from);
        // Each phase gets its own frame, so the press is processed before the release arrives.
        Step();
        In().InjectTouch(0, engine::TouchPhase::Ended, to);
        Step();
    }
    std::string State(engine::Animator* a) {
        const std::string* n = a->CurrentStateName();
        // An animator with no current state gives an empty string, which matches none of the
        // expected names.
        return n ? *n : "";
    }
};

class TapAnimationTest : public TapHitTest {
  protected:
    app::TapAnimation* tap = nullptr;
    engine::Animator* character = nullptr;
    engine::SceneObject* sparkle = nullptr;

    void Make() {
        engine::SceneObject* page = world.CreateObject("Page");
        character = page->AddComponent<engine::Animator>();
        character->controller = Character({"Wave", "Jump", "Spin"});
        sparkle = world.CreateObject("Sparkle", page);
        sparkle->SetActive(false);
        tap = page->AddComponent<app::TapAnimation>();
        tap->_mainAnimator = character;
        // Each entry holds an optional effect object, the seconds it shows and the trigger to set.
        // The triggers need to match the controller's names above.
        tap->_data = {{nullptr, 1, "Wave"}, {sparkle, 0.5f, "Jump"}, {nullptr, 1, "Spin"}};
        Step();
    }
    // Taps once and lets the character settle back to idle; the state it went to.
    std::string TapAndSettle() {
        // Uses the mouse where Tap uses a touch. The state is read after two frames, while the
        // button is still down, and the 1.5 s wait outlasts the 1 s states. A tap that was ignored
        // returns "Idle".
        In().InjectMouseMove({100, 50});
        In().InjectMouseButton(0, true);
        Step(2);
        std::string went = State(character);
        In().InjectMouseButton(0, false);
        headless.StepSeconds(1.5);
        return went;
    }
};

TEST_F(TapAnimationTest, TapsCountOnlyAfterTheIntroductionEnds) {
    Make();
    EXPECT_EQ(TapAndSettle(), "Idle");
    // -1 means that no entry has been played yet; the first accepted tap moves the index to 0.
    EXPECT_EQ(tap->_index, -1);
    app::MainContextView::DispatchStrangeEvent("EndIntro");
    EXPECT_TRUE(tap->_isGame);
    EXPECT_EQ(TapAndSettle(), "WaveState");
}

TEST_F(TapAnimationTest, IdleTapsPlayTheListInOrderAndStartOver) {
    Make();
    app::MainContextView::DispatchStrangeEvent("EndIntro");
    std::vector<std::string> played;
    // Four taps on three entries take the index through 0, 1, 2 and back to 0.
    for (int i = 0; i < 4; ++i) {
        played.push_back(TapAndSettle());
    }
    EXPECT_EQ(played,
              (std::vector<std::string>{"WaveState", "JumpState", "SpinState", "WaveState"}));
}

TEST_F(TapAnimationTest, ATapWhileNotIdleIsIgnoredAndKeepsTheIndex) {
    Make();
    tap->_isGame = true;
    tap->OnTap();
    // The animator takes the trigger during this step. The two taps that follow then meet a
    // character that has left Idle.
    Step();
    EXPECT_EQ(State(character), "WaveState");
    tap->OnTap();
    tap->OnTap();
    EXPECT_EQ(tap->_index, 0);
    // A trigger left set here would start Jump by itself later, so the ignored taps must not leave
    // one behind.
    EXPECT_FALSE(character->GetBool("Jump"));
    // The wave lasts 1 s, so the character is idle again and the next tap moves on from 0 to 1.
    headless.StepSeconds(1.5);
    tap->OnTap();
    EXPECT_EQ(tap->_index, 1);
}

TEST_F(TapAnimationTest, AnEffectShowsForItsTimeEvenWhenTappedAgain) {
    Make();
    // Starting from 0 makes the next tap choose entry 1, the one with the sparkle.
    tap->_index = 0;
    tap->OnTap(); // Jump with the sparkle for 0.5 s
    EXPECT_TRUE(sparkle->ActiveSelf());
    headless.StepSeconds(0.3);
    EXPECT_TRUE(sparkle->ActiveSelf());
    // The total is now 0.6 s, past the effect's 0.5 s; the check before it was at 0.3 s.
    headless.StepSeconds(0.3);
    EXPECT_FALSE(sparkle->ActiveSelf());
}

TEST_F(TapAnimationTest, AnEmptyListIgnoresTaps) {
    Make();
    tap->_data.clear();
    tap->OnTap();
    EXPECT_EQ(tap->_index, -1);
}

TEST_F(TapAnimationTest, ATapOnAButtonIsNotATapOnTheCharacter) {
    Make();
    // Taps are enabled first, so the refusal below comes from the button and not from the
    // introduction.
    app::MainContextView::DispatchStrangeEvent("EndIntro");
    engine::SceneObject* c = world.CreateObject("Canvas");
    c->AddComponent<engine::RectTransform>();
    c->AddComponent<engine::Canvas>();
    engine::SceneObject* b = world.CreateObject("Button", c);
    // Larger than the whole 200 x 100 screen, so the button lies under the tap at the centre.
    b->AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    b->AddComponent<engine::Image>();
    b->AddComponent<engine::Button>();
    Step();
    EXPECT_EQ(TapAndSettle(), "Idle");
    EXPECT_EQ(tap->_index, -1);
}

// Fixture for picking objects with a ray. The page's animator serves as a recorder: tests read
// which trigger was set instead of watching a state change.
class HitToAnimatorTest : public TapHitTest {
  protected:
    app::HitToAnimator* hit = nullptr;
    engine::Animator* page = nullptr;
    std::vector<engine::SceneObject*> things;

    // A camera at the origin looking along +z; three boxes 5 units ahead at x = -2, 0 and 2
    // (screen x 65, 100 and 135 on the 200 x 100 screen), the first two tappable.
    void Make() {
        engine::SceneObject* cam = world.CreateObject("Main");
        // The tag makes this the camera that Camera::Main returns, which the assertion below
        // confirms before any ray is needed.
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        ASSERT_EQ(engine::Camera::Main(world), cam->GetComponent<engine::Camera>());
        engine::SceneObject* root = world.CreateObject("Page");
        page = root->AddComponent<engine::Animator>();
        // Parameters only: a trigger stays set until the test takes it.
        auto c = std::make_shared<engine::AnimatorController>();
        for (const char* n : {"Pig", "Ship", "End"}) {
            c->parameters.push_back({n, engine::AnimParamType::Trigger, 0});
        }
        c->states.emplace_back().name = "Idle";
        page->controller = c;
        hit = root->AddComponent<app::HitToAnimator>();
        hit->animator = page;
        // States and colliders pair up by position, so the boxes below have to be added in this
        // order: Pig at x = -2, then Ship at x = 0.
        hit->_states = {"Pig", "Ship"};
        for (float x : {-2.0f, 0.0f, 2.0f}) {
            engine::SceneObject* o = world.CreateObject("Thing", root);
            o->GetTransform().localPosition = {x, 0, 5};
            things.push_back(o);
            auto* box = o->AddComponent<engine::BoxCollider>();
            // The box at x = 2 gets a collider but no entry in the list, so a tap can hit
            // something that has no trigger.
            if (x < 1) {
                hit->_colliders.emplace_back(box);
            }
        }
        Step();
    }
    // Whether the trigger was set since the last look (the look takes it back).
    bool Took(const char* trigger) {
        const bool set = page->GetBool(trigger);
        page->ResetTrigger(trigger);
        return set;
    }
};

TEST_F(HitToAnimatorTest, ATapOnAnObjectPlaysItsTrigger) {
    struct Case {
        Vec2 from, to;
        const char* trigger; // null: none
    };
    const Case cases[] = {
        {{100, 50}, {100, 50}, "Ship"},  {{65, 50}, {65, 50}, "Pig"},
        {{100, 50}, {109, 50}, "Ship"},  // 9 pixels: still a tap
        {{100, 50}, {112, 50}, nullptr}, // 12 pixels: a drag
        {{135, 50}, {135, 50}, nullptr}, // not one of the colliders
        {{100, 95}, {100, 95}, nullptr}, // nothing there
    };
    Make();
    // The cases share one world. Took clears both triggers after each tap, so a hit cannot leak
    // into the next case.
    for (const Case& c : cases) {
        Tap(c.from, c.to);
        // Both triggers are read in every case, which also catches a wrong one being set. The null
        // test comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(Took("Ship"), c.trigger && std::string(c.trigger) == "Ship") << c.to.x;
        EXPECT_EQ(Took("Pig"), c.trigger && std::string(c.trigger) == "Pig") << c.to.x;
    }
}

TEST_F(HitToAnimatorTest, ATapOnTheUIAboveAnObjectDoesNothing) {
    Make();
    engine::SceneObject* c = world.CreateObject("Canvas");
    c->AddComponent<engine::RectTransform>();
    c->AddComponent<engine::Canvas>();
    engine::SceneObject* b = world.CreateObject("Button", c);
    // Narrow enough to cover the box at screen x 100 and leave the one at 65 open.
    b->AddComponent<engine::RectTransform>()->sizeDelta = {40, 40};
    b->AddComponent<engine::Image>();
    b->AddComponent<engine::Button>();
    Step();
    Tap({100, 50}, {100, 50});
    EXPECT_FALSE(Took("Ship"));
    Tap({65, 50}, {65, 50});
    EXPECT_TRUE(Took("Pig")) << "beside the button the object is hit";
}

TEST_F(HitToAnimatorTest, TheMouseStandsInForAFinger) {
    Make();
    In().InjectMouseMove({65, 50});
    In().InjectMouseButton(0, true);
    Step();
    In().InjectMouseButton(0, false);
    Step();
    EXPECT_TRUE(Took("Pig"));
}

TEST_F(HitToAnimatorTest, IdleTimeEndsThePageOnceAndAHitPostponesIt) {
    Make();
    std::vector<int> ends; // whole seconds at which "End" was set
    const double start = world.GetTime().time;
    // Took clears the trigger in the frame where it is seen, so one ending adds one entry. Times
    // are cut to whole seconds, so 80.02 is stored as 80.
    auto runTo = [&](double seconds) {
        while (world.GetTime().time - start < seconds) {
            Step();
            if (Took("End")) {
                ends.push_back(static_cast<int>(world.GetTime().time - start));
            }
        }
    };
    runTo(50);
    // Without this hit the end would come at 60. The hit starts the 30 s again, giving 50 + 30 =
    // 80.
    Tap({65, 50}, {65, 50});
    // Runs far past 80 to show that the ending does not repeat without another hit.
    runTo(140);
    EXPECT_EQ(ends, (std::vector<int>{80})) << "30 s intro, 30 s idle, put off by the hit at 50";
    // Below zero the countdown is at rest. The hit at 140 starts it again, and the next end comes
    // at 170.
    EXPECT_LT(hit->AutoFinish, 0);
    Tap({65, 50}, {65, 50});
    runTo(175);
    EXPECT_EQ(ends, (std::vector<int>{80, 170})) << "a hit after the ending starts a countdown";
}

TEST_F(HitToAnimatorTest, WithoutAnyHitTheEndComesAtSixtySeconds) {
    Make();
    const double start = world.GetTime().time;
    double end = -1;
    // The limit of 70 s ends the loop if the trigger never comes; end then stays -1 and fails the
    // check below.
    while (end < 0 && world.GetTime().time - start < 70) {
        Step();
        if (Took("End")) {
            end = world.GetTime().time - start;
        }
    }
    EXPECT_NEAR(end, 60, 0.05);
}

TEST_F(TapHitTest, FinishButtonClosesTheAnimation) {
    engine::SceneObject* page = world.CreateObject("Page");
    engine::Animator* animator = page->AddComponent<engine::Animator>();
    animator->controller = Character({"Close"});
    engine::SceneObject* b = world.CreateObject("Finish", page);
    b->AddComponent<engine::RectTransform>();
    auto* button = b->AddComponent<engine::Button>();
    auto* finish = page->AddComponent<app::FinishButtonTrigger>();
    finish->finishButton = button;
    Step();
    animator->speed = 0;
    // Emits the click signal directly, so the test needs no canvas, camera or touch. The step
    // above comes first so that the component has run with its button assigned.
    button->onClick.Emit();
    EXPECT_TRUE(animator->GetBool("Close"));
    EXPECT_FALSE(headless.log.Contains("animator or button == null"));
}

TEST_F(TapHitTest, FinishButtonWithoutItsPartsIsLogged) {
    engine::SceneObject* page = world.CreateObject("Page");
    auto* finish = page->AddComponent<app::FinishButtonTrigger>();
    Step();
    // Called directly, since there is no button to click; the page has no Animator either.
    finish->TaskOnClick();
    EXPECT_TRUE(headless.log.Contains("animator or button == null"));
}

} // namespace
