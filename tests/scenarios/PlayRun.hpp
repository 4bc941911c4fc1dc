#pragma once
// Whole headless runs set up as the executable sets them up (--skip-intro, the synthetic camera,
// 540 x 960, optionally --page-scene), with input fed while the run goes on, and the gift game's
// player that swipes the catcher under every present.
#include "app/core/MainScene.hpp"
#include "app/intro/IntroScene.hpp"
#include "app/page_behaviours/SantaGame.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/base/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scenario {

constexpr float Dt = 1.0f / 30.0f;

// The way in at 540 x 960 (the notice's OK, a page turn, the third page, "Let's go!"), then
// the page in view from 5 s.
inline nlohmann::json WayIn(const std::string& page = "marker008", double distance = 2.3,
                            double tilt = 32) {
    nlohmann::json events = nlohmann::json::parse(R"([
        {"at": 0.0, "type": "camera", "book": false},
        {"at": 1.0, "type": "click", "pos": [270, 262]},
        {"at": 2.0, "type": "drag", "from": [420, 570], "to": [150, 570], "duration": 0.3,
         "touch": true},
        {"at": 3.0, "type": "click", "pos": [350, 262]},
        {"at": 4.0, "type": "click", "pos": [270, 177]}])");
    events.push_back({{"at", 5.0},
                      {"type", "camera"},
                      {"book", true},
                      {"page", page},
                      {"distance", distance},
                      {"tilt", tilt},
                      {"rotation", 0}});
    return events;
}

inline std::string Text(const nlohmann::json& events) {
    return nlohmann::json{{"events", events}}.dump(1);
}

// A whole run as main() makes it, on a script, with a look after every frame. An empty
// `pageScene` leaves every page its own scene.
class PlayRun {
  public:
    PlayRun(const std::string& pageScene, const nlohmann::json& events, int frames)
        : headless(Dt, engine::Random::DefaultSeed) {
        engine::World& world = headless.world;
        auto& config = world.GetService<engine::Config>();
        std::vector<std::string> overrides{"intro.skip=1"};
        if (!pageScene.empty()) {
            overrides.push_back("ar.pageScene=" + pageScene);
        }
        EXPECT_TRUE(config.ApplyOverrides(overrides).Ok());
        auto& camera = world.GetService<device::CameraService>();
        EXPECT_TRUE(camera.LoadScript(Text(events)).Ok());
        EXPECT_TRUE(camera.Open().Ok());
        std::ofstream(folder / "script.json") << Text(events);
        world.RegisterScene(0, app::BuildIntroScene);
        world.RegisterScene(1, app::BuildMainScene);
        world.LoadScene(0);
        options.headless = true;
        options.frames = frames;
        options.dt = Dt;
        options.script = (folder / "script.json").string();
    }
    int Run(std::function<void(engine::World&)> look) {
        options.afterFrame = [look = std::move(look)](engine::World& w) {
            look(w);
            return true;
        };
        return engine::RunLoop(headless.world, options);
    }

    pbtest::HeadlessWorld headless;
    pbtest::TempFolder folder;
    engine::RunOptions options;
};

// Input events given while a run goes on, each through an input script of its own; kept as
// script events too, so a replay can feed them alone.
class Feed {
  public:
    explicit Feed(engine::World& world) : world_(world) {}
    void Add(nlohmann::json event) {
        events_.push_back(event);
        auto script = engine::InputScript::Parse(Text(nlohmann::json::array({event})));
        ASSERT_TRUE(script.Ok()) << script.ErrorText();
        scripts_.push_back(std::make_unique<engine::InputScript>(std::move(script.Value())));
        world_.GetService<engine::Input>().AddSource(scripts_.back().get());
    }
    // A tap at a screen point (bottom-left origin) in the next frame.
    void Tap(engine::Vec2 at) {
        Add({{"at", world_.GetTime().time + Dt / 2},
             {"type", "tap"},
             {"pos", {at.x, at.y}},
             {"id", 0}});
    }
    const nlohmann::json& Events() const { return events_; }

  private:
    engine::World& world_;
    nlohmann::json events_ = nlohmann::json::array();
    std::vector<std::unique_ptr<engine::InputScript>> scripts_;
};

inline app::SantaGame* FindGame(engine::World& world) {
    return world.FindComponent<app::SantaGame>(true);
}

// Plays the game: clicks the start button when the pop-up is up, and for every present that
// comes swipes the catcher to the present's lane, a drag per lane.
class Player {
  public:
    explicit Player(engine::World& world) : feed_(world) {}

    void Look(engine::World& w) {
        app::SantaGame* game = FindGame(w);
        if (!game) {
            return;
        }
        const double next = w.GetTime().time + Dt / 2; // lands in the next frame
        // NOTE: a second after the pop-up came, so a run whose page appears a little later
        // (another machine's executable) still finds the button.
        if (popupAt_ < 0 && game->enterPopup && game->enterPopup->ActiveSelf()) {
            popupAt_ = next;
        }
        if (!started_ && popupAt_ >= 0 && next >= popupAt_ + 1) {
            started_ = true;
            feed_.Add({{"at", next}, {"type", "click"}, {"pos", {270, 405}}});
        }
        engine::SceneObject* gift = game->GiftInFlight();
        if (!gift || gift == lastGift_.Get() || next < busyUntil_) {
            return;
        }
        lastGift_ = gift;
        // NOTE: the paths start 0.3 of their lane's offset apart (0.066 scene units).
        const float x = gift->GetTransform().localPosition.x;
        const int lane = std::abs(x) < 0.03f ? 0 : (x < 0 ? -1 : 1);
        double at = next;
        for (int from = game->_positionIndex; from != lane; from += lane > from ? 1 : -1) {
            const bool right = lane > from;
            feed_.Add({{"at", at},
                       {"type", "drag"},
                       {"from", {270, 600}},
                       {"to", {right ? 420 : 120, 600}},
                       {"duration", 0.1},
                       {"touch", touch_}});
            touch_ = !touch_;
            at += 0.3;
        }
        busyUntil_ = at;
    }
    const nlohmann::json& Events() const { return feed_.Events(); }

  private:
    Feed feed_;
    engine::Ref<engine::SceneObject> lastGift_;
    double busyUntil_ = 0;
    double popupAt_ = -1;
    bool started_ = false;
    bool touch_ = true;
};

} // namespace scenario
