// Musical-toy panels: the delayed slide-in, sound buttons, the idle timeout and the finish button.
#include "app/page_behaviours/UIMusicalView.hpp"
#include "app/page_behaviours/UIMusicalButtonView.hpp"
#include "app/sound/SFXManager.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;

// Builds a toy page in code and checks when its panel shows and when its animator gets the End
// trigger, whether from idle time or from the finish button. Make has to run first, since the
// helpers and tests use the view and buttons it stores. The animator has one state and no
// transitions, so End stays set until TakeEnd clears it. RunTo polls TakeEnd after each frame, and
// its list shows both when the toy ended and whether it ended more than once.
class UIMusicalViewTest : public uitest::ScreenTest {
  protected:
    app::UIMusicalView* view = nullptr;
    app::UIMusicalButtonView* sound = nullptr;
    engine::Button* finish = nullptr;
    int endTriggers = 0;

    // The page stays under construction until its references and delays are set, so the view does
    // not start with half of them. A closeDelay of 0 or less turns the idle timeout off, which
    // keeps it out of tests about other things.
    void Make(float closeDelay, float showDelay = 1.0f, std::vector<std::string> names = {"a"}) {
        engine::SceneObject* page = world.CreateObjectUnderConstruction("Toy");
        engine::SceneObject* panel = world.CreateObject("Panel", page);
        panel->AddComponent<engine::RectTransform>();
        engine::SceneObject* b = world.CreateObject("Drum", panel);
        b->AddComponent<engine::RectTransform>();
        b->AddComponent<engine::Button>();
        sound = b->AddComponent<app::UIMusicalButtonView>();
        sound->musicNames = std::move(names);
        engine::SceneObject* f = world.CreateObject("Finish", page);
        f->AddComponent<engine::RectTransform>();
        finish = f->AddComponent<engine::Button>();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->parameters = {{"End", engine::AnimParamType::Trigger, 0}};
        engine::AnimState idle;
        idle.name = "Idle";
        controller->states = {idle};
        engine::Animator* animator = page->AddComponent<engine::Animator>();
        animator->controller = controller;
        view = page->AddComponent<app::UIMusicalView>();
        view->animator = animator;
        view->buttonsPanel = panel;
        view->finishButton = finish;
        view->musicalButtons.emplace_back(sound);
        view->noActionCloseDelay = closeDelay;
        view->showPanelDelay = showDelay;
        world.EndConstruction(page);
    }
    // Whether the end trigger was set since the last look (the look takes it back).
    bool TakeEnd() {
        engine::Animator* a = view->animator.Get();
        const bool set = a->GetBool("End");
        a->ResetTrigger("End");
        return set;
    }
    // Steps to `seconds` after the start: the times of the frames that set the end trigger.
    std::vector<double> RunTo(double seconds, double start) {
        std::vector<double> ends;
        // The small margin stops rounding from adding a frame: a clock at 19.9999999 already
        // counts as 20.
        while (world.GetTime().time - start < seconds - 1e-6) {
            Step();
            if (TakeEnd()) {
                ends.push_back(world.GetTime().time - start);
            }
        }
        return ends;
    }
};

TEST_F(UIMusicalViewTest, ThePanelComesInAfterItsDelay) {
    // Watching starts before the page exists, so an event raised during its start is recorded too.
    Watch({EventGlobal::E_UICanvasHUDOnHideButtons});
    Make(0, 1.0f);
    Step();
    EXPECT_FALSE(view->buttonsPanel->ActiveSelf());
    EXPECT_FALSE(view->colorPanelIsShow);
    headless.StepSeconds(1.1);
    EXPECT_TRUE(view->buttonsPanel->ActiveSelf());
    EXPECT_TRUE(view->colorPanelIsShow);
    EXPECT_EQ(uitest::raised.size(), 1u);
}

TEST_F(UIMusicalViewTest, AButtonPlaysOneOfItsKeysAndVibrates) {
    const std::vector<std::string> keys = {"toy_cow", "toy_sheep", "toy_duck"};
    engine::SceneObject* camera = world.CreateObject("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::AudioListener>();
    Make(0, 0, keys);
    // With a show delay of 0, two frames bring the panel in before the first press.
    Step(2);
    // Seeded after the setup frames, so random numbers drawn during them cannot shift the
    // sequence.
    world.GetRandom().Seed(42);
    auto& sfx = app::SFXManager::Instance();
    // The manager is reached through Instance(), so its list is emptied to leave only the five
    // presses below.
    sfx.sfxEfectstarted.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        // The pick the world's generator makes next, on a copy of it.
        auto replay = world.GetRandom().Engine();
        // The prediction has to be made before the press, which advances the real generator. The
        // range 0 to 2 fits the three keys, and the recorded names carry the "Sounds/" prefix.
        expected.push_back(
            "Sounds/" +
            keys[static_cast<size_t>(std::uniform_int_distribution<int>(0, 2)(replay))]);
        sound->button()->Press();
    }
    std::vector<std::string> played;
    for (const app::sfxEfectdata& e : sfx.sfxEfectstarted) {
        played.push_back(e.name);
    }
    EXPECT_EQ(played, expected);
    EXPECT_EQ(world.GetService<engine::Input>().VibrationCount(), 5);
    EXPECT_FALSE(Logged("music name empty or null"));
}

TEST_F(UIMusicalViewTest, AnEmptyKeyOrAMissingButtonIsLoggedAndSilent) {
    Make(0, 0, {""});
    Step(2);
    sound->PlayRandomMusic();
    EXPECT_TRUE(Logged("music name empty or null"));
    // A press that plays nothing must not vibrate either.
    EXPECT_EQ(world.GetService<engine::Input>().VibrationCount(), 0);

    // This object has no Button beside the view, which is the second case that gets logged.
    world.CreateObject("Lonely")->AddComponent<app::UIMusicalButtonView>();
    Step();
    EXPECT_TRUE(Logged("button is null"));
}

struct IdleCase {
    std::string what;
    float closeDelay;
    std::vector<double> pressesAt; // seconds after the panel appeared
    double runTo;
    std::vector<double> endsAt;
};

TEST_F(UIMusicalViewTest, TheIdleTimeoutEndsTheToyOnce) {
    const std::vector<IdleCase> cases = {
        {"no press", 20, {}, 40, {20}},
        {"a press at 15 moves it to 35", 20, {15}, 40, {35}},
        {"timeout 0 never fires", 0, {}, 120, {}},
        {"timeout below 0 never fires", -1, {}, 120, {}},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Coarse frames keep the 120 s cases to about 1200 steps. The tolerance of 0.15 below
        // allows one and a half of them.
        headless.dt = 0.1f;
        Make(c.closeDelay, 0);
        Step();
        const double start = world.GetTime().time;
        std::vector<double> ends;
        // Endings found on the way to a press are kept as well, so a timeout that fires too early
        // shows up in the count. With a press at 15 and a delay of 20, the only end is expected at
        // 35.
        for (double press : c.pressesAt) {
            for (double e : RunTo(press, start)) {
                ends.push_back(e);
            }
            sound->button()->Press();
        }
        for (double e : RunTo(c.runTo, start)) {
            ends.push_back(e);
        }
        // The sizes have to match before the loop reads both lists by the same index.
        ASSERT_EQ(ends.size(), c.endsAt.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_NEAR(ends[i], c.endsAt[i], 0.15);
        }
        // Removed at once, because the next Make replaces the pointers and an old toy would go on
        // running beside the new one.
        world.DestroyImmediate(&view->Object());
    }
}

TEST_F(UIMusicalViewTest, FinishHidesThePanelAndTheButtonOnce) {
    Make(0, 0);
    Step(2);
    ASSERT_TRUE(view->buttonsPanel->ActiveSelf());
    finish->Press();
    EXPECT_FALSE(view->buttonsPanel->ActiveSelf());
    EXPECT_FALSE(finish->Object().ActiveSelf());
    EXPECT_TRUE(TakeEnd());
    // The button is hidden by now, so the second finish is a direct call. TakeEnd has already
    // cleared the first trigger, so a repeat would be seen.
    view->OnFinish();
    Step(3);
    EXPECT_FALSE(TakeEnd());
}

TEST_F(UIMusicalViewTest, FinishThenTimeoutEndsOnce) {
    headless.dt = 0.1f;
    // The timeout of 2 s would fall within the 5 s run below, so the empty list shows that
    // finishing cancels it.
    Make(2, 0);
    Step(2);
    finish->Press();
    const double start = world.GetTime().time;
    EXPECT_TRUE(TakeEnd());
    EXPECT_TRUE(RunTo(5, start).empty());
}

TEST_F(UIMusicalViewTest, TheHUDEventSlidesThePanelOutAndIn) {
    Make(0, 0);
    Step(2);
    Raise(EventGlobal::E_UICanvasHUDShowButtons, false);
    EXPECT_FALSE(view->colorPanelIsShow);
    // Raised without a value, the event changes nothing and the panel stays out; only an explicit
    // true brings it back.
    Raise(EventGlobal::E_UICanvasHUDShowButtons);
    EXPECT_FALSE(view->colorPanelIsShow);
    Raise(EventGlobal::E_UICanvasHUDShowButtons, true);
    EXPECT_TRUE(view->colorPanelIsShow);
}

} // namespace
