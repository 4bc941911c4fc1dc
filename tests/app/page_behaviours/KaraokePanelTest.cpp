// The countdown before the singing and the lyrics panel with the HUD's buttons around it.
#include "app/ar/UIHUDView.hpp"
#include "app/page_behaviours/CharacterUIKaraoke.hpp"
#include "app/page_behaviours/TimerKaraoke.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using Model = app::AnimanionImageRectUIModel;

// Runs the countdown and the lyrics panel in a headless world and checks what they show and send.
// The panel is judged by its traces: the animation requests it puts on the bus, which
// RecordRequest copies into this list, the hide-buttons events the fixture watches, and the active
// state of the HUD's buttons. The list is at file level because the listener is a plain function,
// so it outlasts a test and SetUp has to empty it.
std::vector<std::pair<Model::ActionType, float>> requests;
void RecordRequest(const app::EventRecord& r) {
    if (const Model* m = r.data.Get<Model>()) {
        requests.emplace_back(m->actionType, m->duration);
    }
}

class KaraokePanelTest : public uitest::ScreenTest {
  protected:
    void SetUp() override {
        uitest::ScreenTest::SetUp();
        requests.clear();
        Bus().AddListener(EventGlobal::E_UIAnimanionImageRectUI, &RecordRequest);
        Watch({EventGlobal::E_UICanvasHUDOnHideButtons});
    }
    int HideButtonEvents() const {
        // Counts over the whole test so far, so a caller gets a running total and not the events
        // since its last call.
        return static_cast<int>(std::count(uitest::raised.begin(), uitest::raised.end(),
                                           app::EventKey(EventGlobal::E_UICanvasHUDOnHideButtons)));
    }
};

TEST_F(KaraokePanelTest, CountdownShowsThreeTwoOneThenZeroForOneFrame) {
    headless.dt = 0.1f;
    engine::SceneObject* o = world.CreateObjectUnderConstruction("Countdown");
    auto* counter = world.CreateObject("Counter", o)->AddComponent<engine::Text>();
    engine::SceneObject* shown = world.CreateObject("Shown", o);
    auto* timer = o->AddComponent<app::TimerKaraoke>();
    timer->counter = counter;
    timer->obj = shown;
    // The timer's counter and obj are set before construction ends, so it never starts without
    // them.
    world.EndConstruction(o);

    std::vector<std::string> seen;
    // 45 frames of 0.1 s make 4.5 s, enough to get past zero. Equal neighbours are folded into one
    // entry, and "-" stands for the hidden object, whose counter text would be stale.
    for (int frame = 0; frame < 45; ++frame) {
        Step();
        const std::string now = shown->ActiveSelf() ? counter->text : "-";
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "0", "-"}));

    // Enabled again: from 3 again.
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    Step();
    EXPECT_EQ(counter->text, "3");
    EXPECT_TRUE(shown->ActiveSelf());
}

TEST_F(KaraokePanelTest, TheCountdownWithoutItsPartsDoesNothing) {
    auto* timer = world.CreateObject("Countdown")->AddComponent<app::TimerKaraoke>();
    Step(3);
    EXPECT_EQ(timer->timerCount, 0);
}

TEST_F(KaraokePanelTest, ThePanelHidesTheHUDButtonsAndLeavesAtTheEnd) {
    Raise(EventGlobal::E_UICanvasHUDShow);
    Step();
    auto* hud = world.Find("UICanvasHUD")->GetComponent<app::UIHUDView>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->photoButton->Object().ActiveSelf());

    engine::SceneObject* panel = world.CreateObject("LyricsPanel");
    panel->AddComponent<engine::RectTransform>();
    auto* karaoke = panel->AddComponent<app::CharacterUIKaraoke>();
    Step();
    EXPECT_TRUE(karaoke->colorPanelIsShow);
    EXPECT_EQ(requests, (decltype(requests){{Model::ActionType::Show, 0.5f}}));
    EXPECT_EQ(HideButtonEvents(), 2);
    EXPECT_FALSE(hud->photoButton->Object().ActiveSelf());
    EXPECT_FALSE(hud->flashButton->Object().ActiveSelf());
    EXPECT_TRUE(hud->backButton->Object().ActiveSelf());

    // A bool shows or hides it; an event without one is not for it.
    Raise(EventGlobal::E_UICanvasHUDShowButtons);
    // Three events carry a bool but add two requests: the second false finds the panel already
    // hidden. With the first Show that makes 3.
    Raise(EventGlobal::E_UICanvasHUDShowButtons, false);
    Raise(EventGlobal::E_UICanvasHUDShowButtons, false);
    EXPECT_FALSE(karaoke->colorPanelIsShow);
    Raise(EventGlobal::E_UICanvasHUDShowButtons, true);
    EXPECT_TRUE(karaoke->colorPanelIsShow);
    EXPECT_EQ(requests.size(), 3u);

    // The end is final: it sends the fourth request, a Hide, and a later true neither shows the
    // panel nor adds a fifth.
    karaoke->EndAnimations();
    EXPECT_EQ(requests.back(), std::make_pair(Model::ActionType::Hide, 0.5f));
    Raise(EventGlobal::E_UICanvasHUDShowButtons, true);
    EXPECT_FALSE(karaoke->colorPanelIsShow);
    EXPECT_EQ(requests.size(), 4u);

    // The page's content cleared: the panel goes with it and the buttons come back.
    world.Destroy(panel);
    // The frame lets the destruction finish before the content is reported cleared.
    Step();
    Raise(EventGlobal::E_ClearARContent);
    EXPECT_TRUE(hud->photoButton->Object().ActiveSelf());
    EXPECT_TRUE(hud->flashButton->Object().ActiveSelf());
    Raise(EventGlobal::E_UICanvasHUDShowButtons, true); // no listener left behind
    EXPECT_EQ(requests.size(), 4u);
}

} // namespace
