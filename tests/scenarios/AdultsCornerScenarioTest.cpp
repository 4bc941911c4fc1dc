// The adults' corner as a reader reaches it, by clicks, holds and the back key fed through
// input scripts: from the camera view to the start menu, through the parent gate (failed once,
// then passed) to the settings, the sound off, the credits and back, the privacy notice and
// back, the web site, and the start menu again; then every way of the route map in the README
// and back; and the exit question's Leave ending the run.
// With PB_SCREEN_SHOTS=<folder> the screens on the way are written there.
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "app/ui/RateUsModel.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "app/ui/UISettingsView.hpp"
#include "device/browser/Browser.hpp"
#include "device/browser/UrlOpener.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UIGeometry.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ScreenShot.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Gate = app::UIParentGateView;

// The tests compare these strings with the addresses that UrlOpener recorded, so nothing has to
// exist behind them. Store is not set anywhere as a whole: Configure gives only its base and the
// package identifier, and the "details?id=" between them has to come from the code under test.
// Change the three together.
constexpr const char* Site = "https://client.example/home";
constexpr const char* Policy = "https://client.example/privacy";
constexpr const char* Publisher = "https://publisher.example/";
constexpr const char* Store = "https://store.example/details?id=org.example.book";

// Both the fixture and the run test call this before the main scene is built or loaded, so the
// screens find the addresses already in place.
void Configure(engine::World& world) {
    auto& config = world.GetService<engine::Config>();
    config.SetDefault(std::string(app::OutsideLinks::ClientSite.setting), Site);
    config.SetDefault(std::string(app::OutsideLinks::PrivacyPolicy.setting), Policy);
    config.SetDefault(std::string(app::OutsideLinks::PublisherSite.setting), Publisher);
    config.SetDefault(std::string(app::OutsideLinks::PackageIdentifier.setting),
                      "org.example.book");
    config.SetDefault(device::Browser::StoreSetting, "https://store.example/");
}

// Drives the application frame by frame through its real input. A click finds an object by path,
// works out where it lies on the screen, plays a one-event script there and steps until the
// screens have settled, so the line after a click can check the result at once. Nothing moves
// between helper calls, as time passes only in the Step calls.
class AdultsCornerScenario : public ::testing::Test {
  protected:
    // A frame is 1/30 s, so StepSeconds(1.0) is about 30 frames. headless must stay declared
    // before world, because members are initialised in declaration order and world refers into it.
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;

    void SetUp() override {
        Configure(world);
        // The camera script has one event at time 0, which says that no book is in view. It is
        // loaded before the scene is built, and a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(world.GetService<device::CameraService>()
                        .LoadScript(R"({"events": [{"at": 0.0, "type": "camera", "book": false}]})")
                        .Ok());
        app::BuildMainScene(world);
        headless.Step();
    }

    // The part before the first slash names a root object and the rest goes to FindChild as one
    // path: "UICanvasHUD/TopBar/HomeButton" looks for "TopBar/HomeButton" under the root
    // UICanvasHUD. Without a slash the root itself is returned, and a missing root gives null.
    engine::SceneObject* Find(const std::string& path) const {
        const size_t slash = path.find('/');
        engine::SceneObject* root = world.Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) {
            return root;
        }
        return root->FindChild(path.substr(slash + 1));
    }
    // Computed from the object's current rectangle at each call, so clicks follow the layout
    // instead of fixed pixels. The object must have a RectTransform.
    static engine::Vec2 Centre(const engine::SceneObject& object) {
        const auto* rect = object.GetComponent<engine::RectTransform>();
        return engine::LocalToScreen(*rect).Apply(rect->GetRect().Center());
    }
    // Counts root objects only, so a name deeper in a screen gives 0. Objects already marked for
    // destruction are left out, since they may still be among the roots after their screen has
    // closed. Comparing with 1 also catches a screen that was opened twice.
    int Count(std::string_view name) const {
        int n = 0;
        for (engine::SceneObject* root : world.RootObjects()) {
            n += root->Name() == name && !root->MarkedForDestroy() ? 1 : 0;
        }
        return n;
    }
    // The addresses in the order they were opened since the world began. The tests compare the
    // whole list, so one link too many fails as surely as a missing one.
    const std::vector<std::string>& Opened() {
        return world.GetService<device::UrlOpener>().Opened();
    }

    // Feeds one script event (its "at" is filled in: a moment from now), lets it play out and
    // then `settle` seconds more.
    void Play(const std::string& event, double settle = 0.7) {
        // The lead of 0.1 s is about three frames, which puts the event ahead of the clock: at
        // world time 2.0 it is due at 2.1.
        const double at = world.GetTime().time + 0.1;
        std::ostringstream text;
        // The event is the inside of a JSON object without its braces, as the "at" field is put in
        // front and the closing brace after it. Callers must not add either.
        text << R"({"events": [{"at": )" << at << ", " << event << "}]}";
        auto script = engine::InputScript::Parse(text.str());
        // A script that does not parse returns here, before Input has been given its address. As
        // with every fatal assertion in a helper, only the helper ends; the test that called it
        // goes on with the failure recorded.
        ASSERT_TRUE(script.Ok()) << script.ErrorText();
        auto& input = world.GetService<engine::Input>();
        // Input is handed a pointer to a script that lives on this stack frame, so the
        // RemoveSource at the end must be reached before the function returns.
        input.AddSource(&script.Value());
        while (!script.Value().Finished()) {
            headless.Step();
        }
        // The script stays a source while the screens settle and is taken out only afterwards.
        headless.StepSeconds(settle);
        input.RemoveSource(&script.Value());
    }
    // The position is taken once, before the script starts, so the object should be at rest when
    // this is called. The hold becomes the click's duration in seconds; the parent gate needs more
    // than a plain tap.
    void Click(const engine::SceneObject& object, double hold = 0, double settle = 0.7) {
        const engine::Vec2 p = Centre(object);
        std::ostringstream event;
        event << R"("type": "click", "pos": [)" << p.x << ", " << p.y
              << "], \"duration\": " << hold;
        Play(event.str(), settle);
    }
    void Click(const std::string& path, double hold = 0) {
        engine::SceneObject* object = Find(path);
        // Names the missing path in the failure, where the other overload would have to
        // dereference a null object.
        ASSERT_NE(object, nullptr) << path;
        Click(*object, hold);
    }
    void Back() { Play(R"("type": "key", "key": "Escape")"); }

    // Null while no gate is open. The gate is looked up anew on each call, so callers should fetch
    // it again after reopening it.
    Gate* TheGate() {
        engine::SceneObject* root = world.Find("UICanvasParentGate");
        return root ? root->GetComponent<Gate>() : nullptr;
    }
    // The picture the gate names, or another one.
    engine::SceneObject& Picture(Gate& gate, bool named) {
        using P = Gate::PictureTypes;
        // The gate's choice is read at the time of the call, so the tests work whichever picture
        // it names. For a wrong one, a named sun gives the moon, and a named moon or star gives
        // the sun.
        P wanted = gate.selectedPictureType;
        if (!named) {
            wanted = wanted == P::SUN ? P::MOON : P::SUN;
        }
        // Whatever is neither the sun nor the star counts as the moon.
        engine::Button* b = wanted == P::SUN    ? gate.sun.Get()
                            : wanted == P::STAR ? gate.star.Get()
                                                : gate.moon.Get();
        return b->Object();
    }

    void Shot(const std::string& name) { pbtest::ScreenShot(world, name); }

    // From the loading screen to the camera view, then home to the start menu.
    void ToTheStartMenu() {
        // The order is fixed by the screens: the families notice is closed first, then the
        // instructions, and only then is the camera view's home button clicked.
        headless.StepSeconds(1.0);
        Click("UIDesignedForFamilies/Window/CloseButton");
        Click("UICanvasInstructions/Window/BackButton");
        ASSERT_EQ(Count("UICanvasHUD"), 1);
        Shot("adults-0-camera-view.png");
        Click("UICanvasHUD/TopBar/HomeButton");
        ASSERT_EQ(Count("UICanvasStartMenu"), 1);
        ASSERT_EQ(Count("UICanvasHUD"), 0) << "the camera view gave way to the menu";
    }
};

// One continuous walk, in which each step starts on the screen the step before it left. Steps
// can't be reordered or dropped without changing what the later ones click on.
TEST_F(AdultsCornerScenario, ThroughTheGateToTheSettingsAndBack) {
    ToTheStartMenu();
    Shot("adults-1-start-menu.png");

    Click("UICanvasStartMenu/GrownUpsButton");
    Gate* gate = TheGate();
    ASSERT_NE(gate, nullptr);
    Shot("adults-2-gate.png");

    // A wrong picture held longer than 3 s does not open the gate.
    engine::SceneObject& wrong = Picture(*gate, false);
    const engine::Vec2 w = Centre(wrong);
    // Press and release are two separate scripts, so that a picture can be taken in the middle of
    // the hold.
    Play(R"("type": "mouseDown", "pos": [)" + std::to_string(w.x) + ", " + std::to_string(w.y) +
             "]",
         1.5);
    Shot("adults-3-gate-wrong-picture.png");
    // The press has lasted about 1.5 s here. These 2.0 s and the 0.1 s lead of the release bring
    // it to about 3.6 s, past the 3 s that would open the gate for the named picture.
    headless.StepSeconds(2.0);
    Play(R"("type": "mouseUp")");
    // Comparing the pointers shows that the same gate is still there.
    ASSERT_EQ(TheGate(), gate) << "still closed";
    EXPECT_EQ(Count("UICanvasSettings"), 0);

    // The named one held for 3 s opens the settings.
    Click(Picture(*gate, true), 3.1);
    EXPECT_EQ(Count("UICanvasParentGate"), 0);
    ASSERT_EQ(Count("UICanvasSettings"), 1);
    EXPECT_TRUE(Opened().empty()) << "no outside link before the gate";

    Click("UICanvasSettings/Window/Sound/Switch");
    // The one switch has to silence effects and music alike, and its "on" picture has to disappear
    // with them.
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetVolume(), 0);
    EXPECT_FLOAT_EQ(app::SFXManager::Instance().GetMusicVolume(), 0);
    EXPECT_FALSE(world.Find("UICanvasSettings")
                     ->GetComponent<app::UISettingsView>()
                     ->toggleOnObject->ActiveSelf());
    Shot("adults-4-settings-sound-off.png");

    Click("UICanvasSettings/Window/CreditsButton");
    ASSERT_EQ(Count("UICanvasCredits"), 1);
    // The credits take the place of the settings, unlike the privacy notice further down, which
    // opens over them.
    EXPECT_EQ(Count("UICanvasSettings"), 0);
    headless.StepSeconds(2.0);
    Shot("adults-5-credits.png");
    Click("UICanvasCredits/CloseButton");
    EXPECT_EQ(Count("UICanvasCredits"), 0);
    ASSERT_EQ(Count("UICanvasSettings"), 1) << "the credits return to the settings";

    Click("UICanvasSettings/Window/PrivacyNoticeButton");
    ASSERT_EQ(Count("UIPrivacy"), 1);
    Shot("adults-6-privacy.png");
    // With the notice lying over the settings, the back key must close the upper screen alone. Had
    // it closed both, the settings count below would be 0.
    Back();
    EXPECT_EQ(Count("UIPrivacy"), 0);
    ASSERT_EQ(Count("UICanvasSettings"), 1) << "back closed only the notice";

    Click("UICanvasSettings/Window/WwwButton");
    // This is the whole list, so it also shows that the credits and the privacy notice opened no
    // outside link.
    EXPECT_EQ(Opened(), std::vector<std::string>{Site});
    Shot("adults-7-settings-after-site.png");

    Click("UICanvasSettings/Window/CloseButton");
    EXPECT_EQ(Count("UICanvasSettings"), 0);
    EXPECT_EQ(Count("UICanvasStartMenu"), 1);
    EXPECT_EQ(Count("UICanvasRatePopUp"), 0) << "no page seen yet: no rating question";
    Shot("adults-8-start-menu-again.png");
}

// One way of the route map and the way back.
struct Leg {
    // Labels the leg in failure messages, but the loop also reads it: a text starting with "the
    // about page" or "the book" makes it open the about page first. Rewording it can change what
    // the test does.
    std::string what;
    std::function<void()> go;
    // The root object that must be present once after go and be gone after back.
    std::string shows;
    std::function<void()> back;
    // The root object that must be present once after back.
    std::string returnsTo;
};

TEST_F(AdultsCornerScenario, EveryWayOfTheRouteMapLeadsBack) {
    ToTheStartMenu();
    // Finds the gate when it is run, since no gate is open while the table is being built. It
    // serves both as part of a way in and, for the publisher's link, as the way back.
    auto passGate = [&] {
        Gate* gate = TheGate();
        ASSERT_NE(gate, nullptr);
        Click(Picture(*gate, true), 3.1);
    };
    // The path is copied into the returned function, because the parameter may refer to a
    // temporary that is gone by the time the leg runs.
    auto click = [&](const std::string& path) { return [this, path] { Click(path); }; };
    // Building the table clicks nothing; the loop below runs the functions. Each leg starts from
    // the start menu and returns to it, so legs can be added or moved freely as long as they keep
    // to that.
    const std::vector<Leg> legs = {
        {"start menu: the gate, closed", click("UICanvasStartMenu/GrownUpsButton"),
         "UICanvasParentGate", click("UICanvasParentGate/ParentGate/CloseButton"),
         "UICanvasStartMenu"},
        {"start menu: the gate, back key", click("UICanvasStartMenu/GrownUpsButton"),
         "UICanvasParentGate", [&] { Back(); }, "UICanvasStartMenu"},
        {"start menu: the gate passed, the settings",
         [&] {
             Click("UICanvasStartMenu/GrownUpsButton");
             passGate();
         },
         "UICanvasSettings", click("UICanvasSettings/Window/CloseButton"), "UICanvasStartMenu"},
        {"settings again by the back key",
         [&] {
             Click("UICanvasStartMenu/GrownUpsButton");
             passGate();
         },
         "UICanvasSettings", [&] { Back(); }, "UICanvasStartMenu"},
        {"the about page: the book", click("UICanvasStartMenu/Page3/BookButton"),
         "UICanvasISBNPopUp", click("UICanvasISBNPopUp/Window/CloseButton"), "UICanvasStartMenu"},
        {"the book, back key", click("UICanvasStartMenu/Page3/BookButton"), "UICanvasISBNPopUp",
         [&] { Back(); }, "UICanvasStartMenu"},
        {"the book's publisher, through the gate",
         [&] {
             Click("UICanvasStartMenu/Page3/BookButton");
             // The button leads to the gate and not straight to the site. Passing the gate is
             // therefore the way back, and it also opens the publisher's address that is checked
             // after the loop.
             Click("UICanvasISBNPopUp/Window/WwwButton");
         },
         "UICanvasParentGate", passGate, "UICanvasStartMenu"},
        {"the exit question, stay", [&] { Back(); }, "UICanvasAndroidExitPopUp",
         click("UICanvasAndroidExitPopUp/Window/BackButton"), "UICanvasStartMenu"},
        {"start menu: the camera view and home again", click("UICanvasStartMenu/Page0/StartButton"),
         "UICanvasHUD", click("UICanvasHUD/TopBar/HomeButton"), "UICanvasStartMenu"},
        {"the camera view: the instructions",
         [&] {
             Click("UICanvasStartMenu/Page0/StartButton");
             Click("UICanvasHUD/TopBar/HintButton");
         },
         "UICanvasInstructions",
         [&] {
             Click("UICanvasInstructions/Window/BackButton");
             Click("UICanvasHUD/TopBar/HomeButton");
         },
         "UICanvasStartMenu"},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        // Three legs match: "the about page: the book", "the book, back key" and "the book's
        // publisher, through the gate". They press buttons on Page3, which AboutButton brings up.
        if (leg.what.starts_with("the about page") || leg.what.starts_with("the book")) {
            Click("UICanvasStartMenu/AboutButton");
        }
        leg.go();
        EXPECT_EQ(Count(leg.shows), 1);
        if (leg.shows == "UICanvasISBNPopUp") {
            Shot("adults-10-book.png");
        }
        leg.back();
        EXPECT_EQ(Count(leg.shows), 0);
        EXPECT_EQ(Count(leg.returnsTo), 1);
        // Done after every leg, so that those that went to the about page leave the menu ready for
        // the next one.
        Click("UICanvasStartMenu/Page3/HomeButton");
    }
    // Of all the legs only the publisher's opens an address, and it does so once.
    EXPECT_EQ(Opened(), std::vector<std::string>{Publisher});

    // Inside the settings: the credits, the privacy notice and the links, each back to them.
    Click("UICanvasStartMenu/GrownUpsButton");
    passGate();
    const std::vector<std::pair<std::string, std::string>> inside = {
        {"UICanvasSettings/Window/CreditsButton", "UICanvasCredits/CloseButton"},
        {"UICanvasSettings/Window/PrivacyNoticeButton", "UIPrivacy/Window/CloseButton"},
    };
    for (const auto& [to, back] : inside) {
        SCOPED_TRACE(to);
        Click(to);
        // Credits replace the settings, so none are counted; the notice leaves them open
        // underneath, so there is one.
        EXPECT_EQ(Count("UICanvasSettings"), to.ends_with("CreditsButton") ? 0 : 1);
        Click(back);
        EXPECT_EQ(Count("UICanvasSettings"), 1);
    }
    for (const char* link : {"RateUsButton", "PrivacyButton", "WwwButton"}) {
        Click(std::string("UICanvasSettings/Window/") + link);
    }
    // The order follows the clicks: RateUsButton gives Store, PrivacyButton gives Policy and
    // WwwButton gives Site, all after the Publisher left by the loop.
    EXPECT_EQ(Opened(), (std::vector<std::string>{Publisher, Store, Policy, Site}));
    // The contact form opens over the settings; its own way back comes with it.
    Click("UICanvasSettings/Window/EmailButton");
    EXPECT_EQ(Count("UICanvasEmail"), 1);
    EXPECT_EQ(Count("UICanvasSettings"), 1);
    app::MainContextView::DispatchStrangeEvent(app::EventGlobal::E_UICanvasEmailHide);
    headless.Step();

    // With three pages seen in this run, leaving the settings asks for a rating, once.
    app::RateUsModel::Reset();
    for (int i = 0; i < app::RateUsModel::PageScenesBeforeAsking; ++i) {
        app::RateUsModel::PageSceneShown();
    }
    // Removes a stored review mark, so that the question below depends on the page count alone.
    // The rate button was already pressed earlier in this test.
    world.GetService<engine::StoredSettings>().DeleteKey(app::RateUsModel::ReviewedSetting);
    Click("UICanvasSettings/Window/CloseButton");
    ASSERT_EQ(Count("UICanvasRatePopUp"), 1);
    Shot("adults-9-rate.png");
    Click("UICanvasRatePopUp/Window/ExitButton");
    EXPECT_EQ(Count("UICanvasRatePopUp"), 0);
    EXPECT_EQ(Count("UICanvasStartMenu"), 1);

    // The language choice opens from the menu; its own way back comes with it.
    Click("UICanvasStartMenu/LanguageButton");
    EXPECT_EQ(Count("UILanguagePopUp"), 1);
}

// Uses its own world instead of the fixture, because here RunLoop owns the frames and its return
// value is what is being tested. Buttons are pressed directly, without input scripts, from the
// callback after each frame.
TEST(AdultsCornerRun, LeaveOnTheExitQuestionEndsTheRunWithStatusZero) {
    pbtest::HeadlessWorld headless;
    engine::World& world = headless.world;
    Configure(world);
    world.RegisterScene(1, app::BuildMainScene);
    world.LoadScene(1);
    engine::RunOptions run;
    run.headless = true;
    // Only a ceiling: if Leave did not end the run, the loop would still stop, and the frame count
    // checked below would be wrong.
    run.frames = 5000;
    run.dt = 1.0f / 30.0f;
    // The way to the start menu, its back key, then Leave: a press every ten frames.
    const std::vector<std::string> presses = {
        "UIDesignedForFamilies/Window/CloseButton", "UICanvasInstructions/Window/BackButton",
        "UICanvasHUD/TopBar/HomeButton", "back key", "UICanvasAndroidExitPopUp/Window/ExitButton"};
    int frames = 0;
    run.afterFrame = [&](engine::World& w) {
        ++frames;
        // Frame 10 makes the first press, with index 0, and frame 50 the fifth, with index 4. From
        // frame 60 on the quotient exceeds the five presses and nothing more happens. Every path
        // returns true, so the callback itself never asks for the end.
        if (frames % 10 != 0 || frames / 10 > static_cast<int>(presses.size())) {
            return true;
        }
        const std::string& press = presses[static_cast<size_t>(frames / 10 - 1)];
        if (press == "back key") {
            // The back key has no button to find, so its event is sent directly.
            app::MainContextView::DispatchStrangeEvent(app::EventGlobal::E_AppBackButton);
            return true;
        }
        const size_t slash = press.find('/');
        engine::SceneObject* root = w.Find(press.substr(0, slash));
        engine::SceneObject* button = root ? root->FindChild(press.substr(slash + 1)) : nullptr;
        // A fatal assertion can't be used in a function that returns a value, so the check is
        // followed by an ordinary null test.
        EXPECT_NE(button, nullptr) << press;
        if (button) {
            button->GetComponent<engine::Button>()->Press();
        }
        return true;
    };
    EXPECT_EQ(engine::RunLoop(world, run), 0);
    // Five presses ten frames apart put Leave in the callback of frame 50, so a larger count means
    // the run went on after it.
    EXPECT_EQ(frames, 50) << "the run ended at the Leave";
    EXPECT_TRUE(world.GetService<engine::Application>().QuitRequested());
}

} // namespace
