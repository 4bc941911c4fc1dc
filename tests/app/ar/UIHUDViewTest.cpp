// The heads-up display: its commands, buttons, the pending clear after a lost page, and how it
// meets the start road.
#include "app/ar/UIHUDView.hpp"
#include "app/ar/UICanvasCheckForHUDCommand.hpp"
#include "app/core/BaseMediator.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"

#include <cstdlib>

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using E = EventGlobal;

// Filled by RecordFlash, a plain function that cannot capture, so it lives at namespace scope and
// a test must clear it before use.
std::vector<bool> flashes;
void RecordFlash(const app::EventRecord& r) {
    if (const bool* on = r.data.Get<bool>()) {
        flashes.push_back(*on);
    }
}

class UIHUDViewTest : public uitest::ScreenTest {
  protected:
    // Raises the show event and runs one frame, so callers get a HUD that has already registered.
    app::UIHUDView& ShowHUD() {
        Raise(E::E_UICanvasHUDShow);
        Step();
        auto* hud = world.Find("UICanvasHUD")->GetComponent<app::UIHUDView>();
        EXPECT_TRUE(hud->IsRegistered());
        return *hud;
    }
    bool Quit() { return world.GetService<engine::Application>().QuitRequested(); }
    // Counts entries in the shared uitest::raised list, so a test has to Watch E_ClearARContent
    // first; otherwise the count stays at zero.
    int Clears() const {
        return static_cast<int>(std::count(uitest::raised.begin(), uitest::raised.end(),
                                           app::EventKey(E::E_ClearARContent)));
    }
};

// With PB_SCREEN_SHOTS=<folder> the HUD over a plain camera picture is written there.
TEST_F(UIHUDViewTest, TheHUDDrawsOverTheCameraPicture) {
    world.GetService<engine::Screen>().SetSize(360, 640);
    world.CreateObject("Camera")->AddComponent<engine::Camera>();
    ShowHUD();
    auto& renderer = world.GetService<engine::Renderer>();
    renderer.RenderFrame();
    engine::Texture frame = renderer.ReadFrame();
    ASSERT_EQ(frame.width, 360);
    if (const char* shots = std::getenv("PB_SCREEN_SHOTS")) {
        ASSERT_TRUE(engine::WritePng(frame, std::string(shots) + "/UICanvasHUD.png").Ok());
    }
}

TEST_F(UIHUDViewTest, ShowOnceHideAndTheUnboundCommands) {
    Raise(E::E_UICanvasHUDShow);
    Raise(E::E_UICanvasHUDShow);
    // The second show leaves the one HUD in place, yet its command still runs to the end, hence
    // two "End" lines for one object.
    EXPECT_EQ(Count("UICanvasHUD"), 1);
    EXPECT_EQ(headless.log.Count("UICanvasHUD End"), 2);

    app::UICanvasCheckForHUDCommand check;
    check.world = &world;
    check.Execute();
    EXPECT_FALSE(Logged("GameObject.Find UICanvasHUD == NULL"));
    EXPECT_TRUE(Logged("UICanvasCheckForHUDCommand"));

    Raise(E::E_UICanvasHUDHide);
    EXPECT_TRUE(Logged("UICanvasHUDHideCommand"));
    Step(3);
    EXPECT_EQ(world.Find("UICanvasHUD"), nullptr);
    // Emptied so that the message below can only come from this second hide, which finds no HUD.
    headless.log.Clear();
    Raise(E::E_UICanvasHUDHide);
    EXPECT_TRUE(Logged("GameObject.Find UICanvasHUD == NULL in UICanvasHUDHideCommand"));
}

struct ClearCase {
    std::string what;
    std::vector<std::pair<double, EventGlobal>> events; // at seconds after the HUD loaded
    std::vector<double> clearsAt;                       // frame start times of the clears
};

TEST_F(UIHUDViewTest, ALostPageIsClearedOneSecondLaterUnlessFoundAgain) {
    const std::vector<ClearCase> cases = {
        {"found again after 0.5 s",
         {{0.1, E::E_EasyARImageTargetLost}, {0.6, E::E_EasyARImageTargetFound}},
         {}},
        {"not found for a second", {{0.1, E::E_EasyARImageTargetLost}}, {1.1}},
        {"two losses 0.6 s apart",
         {{0.1, E::E_EasyARImageTargetLost}, {0.7, E::E_EasyARImageTargetLost}},
         {1.7}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.what);
        headless.dt = 0.1f;
        ShowHUD();
        uitest::raised.clear();
        Watch({E::E_ClearARContent});
        const double start = world.GetTime().time;
        std::vector<double> clears;
        size_t next = 0;
        for (int frame = 0; frame < 30; ++frame) {
            // Raised between frames, as the tracker does in its frame phase.
            const double now = world.GetTime().time - start;
            // The small tolerance keeps rounding in the summed frame times from pushing an event
            // into the next frame.
            while (next < c.events.size() && c.events[next].first <= now + 1e-6) {
                Raise(c.events[next].second);
                ++next;
            }
            // Counted after the events are raised, so only a clear that comes out of the frame
            // itself is timed.
            const int before = Clears();
            Step();
            if (Clears() > before) {
                clears.push_back(world.GetTime().time - start);
            }
        }
        ASSERT_EQ(clears.size(), c.clearsAt.size());
        for (size_t i = 0; i < clears.size(); ++i) {
            EXPECT_NEAR(clears[i], c.clearsAt[i], 1e-4);
        }
        // The recorder comes off and the HUD is hidden and given three frames to go, so the next
        // case starts with a new HUD and no pending wait.
        Bus().RemoveListener(E::E_ClearARContent, &uitest::Record);
        Raise(E::E_UICanvasHUDHide);
        Step(3);
    }
}

TEST_F(UIHUDViewTest, FlashTwiceRaisesTrueThenFalse) {
    flashes.clear();
    auto& hud = ShowHUD();
    Bus().AddListener(E::E_Flash, &RecordFlash);
    hud.flashButton->Press();
    hud.flashButton->Press();
    EXPECT_EQ(flashes, (std::vector<bool>{true, false}));
}

TEST_F(UIHUDViewTest, BackQuitsEvenWithAnotherScreenAbove) {
    ShowHUD();
    Raise(E::E_UICanvasSettingsShow);
    Step();
    // Opening the settings must not quit by itself, so the later true can only come from the back
    // event.
    EXPECT_FALSE(Quit());
    Raise(E::E_AppBackButton);
    EXPECT_TRUE(Quit());
}

TEST_F(UIHUDViewTest, TheBackButtonQuits) {
    auto& hud = ShowHUD();
    hud.backButton->Press();
    EXPECT_TRUE(Quit());
}

TEST_F(UIHUDViewTest, APhotoAsksForTheShotBeforeTheSharePopUp) {
    auto* arCamera = world.CreateObject("ARCamera");
    auto* lens = world.CreateObject("Lens", arCamera)->AddComponent<engine::Camera>();
    auto& hud = ShowHUD();
    engine::Camera* carried = nullptr;
    // The leading plus turns the lambda into a plain function pointer, which cannot capture; it
    // reaches the local through this static. The address is assigned on its own line because a
    // static's initializer would run just once.
    static engine::Camera** slot = nullptr;
    slot = &carried;
    Bus().AddListener(
        E::E_TakeScreenshot,
        +[](const app::EventRecord& r) { *slot = r.data.Get<engine::Camera>(); });
    Watch({E::E_TakeScreenshot, E::E_UICanvasSharePopUpShow});
    hud.photoButton->Press();
    const std::vector<app::EventKey> expected = {E::E_TakeScreenshot, E::E_UICanvasSharePopUpShow};
    EXPECT_EQ(uitest::raised, expected);
    // The event carries the camera on ARCamera's child, not one on ARCamera itself, which has none
    // here.
    EXPECT_EQ(carried, lens);
}

TEST_F(UIHUDViewTest, PreviewWithoutAPhotoIsLoggedAndAsksForNothing) {
    ShowHUD();
    Watch({E::E_UICanvasSharePopUpShow});
    Raise(E::E_ScreenshotPreview);
    EXPECT_TRUE(Logged("cam == null LoadScreenShotPreview"));
    EXPECT_TRUE(uitest::raised.empty());
}

TEST_F(UIHUDViewTest, TheHintGoesAtTheFirstPageFoundAndFocusCountsEveryTwoSeconds) {
    auto& hud = ShowHUD();
    ASSERT_TRUE(hud.hintObject);
    EXPECT_TRUE(hud.hintObject->ActiveSelf());
    Raise(E::E_EasyARImageTargetFound);
    EXPECT_FALSE(hud.hintObject->ActiveSelf());

    // Five frames of 0.5 s make 2.5 s, past the two-second limit. Of the two presses that follow
    // in the same instant only the first counts; after another 2.5 s the next press brings the
    // count to 2.
    headless.dt = 0.5f;
    Step(5); // past 2 s
    hud.cameraFocuseButton->Press();
    hud.cameraFocuseButton->Press();
    EXPECT_EQ(hud.FocusZonenum, 1);
    Step(5);
    hud.cameraFocuseButton->Press();
    EXPECT_EQ(hud.FocusZonenum, 2);
}

TEST_F(UIHUDViewTest, AfterTheHUDIsGoneFoundAndLostNoLongerReachIt) {
    ShowHUD();
    Raise(E::E_UICanvasHUDHide);
    Step(3);
    Watch({E::E_ClearARContent});
    Raise(E::E_EasyARImageTargetLost);
    headless.dt = 0.5f;
    // Four frames of 0.5 s make 2 s, twice the wait after which a living HUD would raise its
    // clear.
    Step(4);
    EXPECT_EQ(Clears(), 0);
    EXPECT_EQ(Bus().ListenerCount(E::E_EasyARImageTargetLost), 0);
}

TEST_F(UIHUDViewTest, StartMenuShowMakesTheHUDFirstAndTheInstructionsSecond) {
    Raise(E::E_UIStartMenuShow);
    // No frame runs before the log is read, so both screens must have been made inside the raise
    // itself.
    auto texts = headless.log.Texts();
    auto hud = std::find(texts.begin(), texts.end(), "UICanvasHUD End");
    auto instructions = std::find(texts.begin(), texts.end(), "UICanvasInstructions End");
    ASSERT_NE(hud, texts.end());
    ASSERT_NE(instructions, texts.end());
    EXPECT_LT(hud, instructions);
    EXPECT_EQ(Count("UICanvasHUD"), 1);
    EXPECT_EQ(Count("UICanvasInstructions"), 1);
}

TEST_F(UIHUDViewTest, TheMediatorsBackHandlerReportsAndQuitsWhileTheHUDExists) {
    ShowHUD();
    auto* mediator = world.Find("UICanvasHUD")->GetComponent<app::BaseMediator>();
    ASSERT_NE(mediator, nullptr);
    // Called straight on the mediator, past the event bus, so the log line and the quit are its
    // own work.
    mediator->onAppBackButton();
    EXPECT_TRUE(Logged("HUD onAppBackButton"));
    EXPECT_TRUE(Quit());
}

} // namespace
