// Seeded random taps, clicks, drags, scrolls, keys and camera moves over the whole application,
// as the monkey run gives them, with one more demand: no screen it reaches holds the reader
// there. Each screen, the first time it is on top and again whenever it stays on top through
// StayLimit seconds of random input, is tried on purpose: a tap on each of its buttons, then the
// back key. One of them must take it away while the application goes on; ending the run counts
// only from a button (an exit pop-up's yes) or from the one screen shown (the back key on the
// HUD quits). A run that ends starts again until the frames are done.
// PB_SCREEN_MONKEY_FRAMES sets the frames (8,000 of 1/20 s unless set), PB_SCREEN_MONKEY_SEED
// the seed.
#include "app/ar/ARPageScene.hpp"
#include "app/core/MainScene.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIGeometry.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float Dt = 1.0f / 20.0f;
constexpr double StayLimit = 40.0;
// Time for a screen to open before it is tried, and for a tap or key to take effect.
constexpr int OpenFrames = 30;
constexpr int EffectFrames = 40;
constexpr int MaxCovers = 3;
constexpr engine::KeyCode Keys[] = {
    engine::KeyCode::Escape,    engine::KeyCode::A,         engine::KeyCode::Return,
    engine::KeyCode::Space,     engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow,
    engine::KeyCode::UpArrow,   engine::KeyCode::DownArrow, engine::KeyCode::Tab,
    engine::KeyCode::Backspace,
};

long FromEnvironment(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : otherwise;
}

std::vector<engine::Canvas*> Shown(engine::World& world) {
    std::vector<engine::Canvas*> out;
    for (engine::Canvas* c : world.FindComponents<engine::Canvas>(false)) {
        // A page's own panels (its song, its toy) go with the page when the camera leaves it;
        // they are not screens to be left by a button.
        if (c->IsActiveAndEnabled() && c->IsScreenSpace() &&
            !c->Object().GetComponentInParent<app::ARPageScene>()) {
            out.push_back(c);
        }
    }
    return out;
}

// The screen-space canvas drawn last, which takes the taps first.
engine::Canvas* TopCanvas(engine::World& world) {
    engine::Canvas* top = nullptr;
    for (engine::Canvas* c : Shown(world)) {
        if (!top || c->sortingOrder > top->sortingOrder ||
            (c->sortingOrder == top->sortingOrder && c->Serial() > top->Serial())) {
            top = c;
        }
    }
    return top;
}

std::string NameOf(engine::Canvas* canvas) {
    return canvas ? canvas->Name() : "";
}

class Monkey {
  public:
    explicit Monkey(uint32_t seed) : rng_(seed) { Start(); }

    // Random input for one frame, then the frame.
    void RandomFrame() {
        engine::Input& input = World().GetService<engine::Input>();
        switch (rng_() % 40) {
        case 0:
        case 1:
        case 2:
        case 3:
            Tap(Point());
            break;
        case 4:
            input.InjectMouseMove(Point());
            input.InjectMouseButton(0, true);
            Step();
            World().GetService<engine::Input>().InjectMouseButton(0, false);
            break;
        case 5:
            Drag(Point(), Point());
            break;
        case 6:
            input.InjectScroll(static_cast<float>(static_cast<int>(rng_() % 11) - 5));
            break;
        case 7:
        case 8:
            Key(Keys[rng_() % std::size(Keys)]);
            break;
        default:
            break;
        }
        Step();
    }

    // The screen on top: tried once it has opened, when it is new or has stayed too long.
    // False when it cannot be left.
    bool Watch() {
        std::string top = NameOf(TopCanvas(World()));
        if (top != topName_) {
            topName_ = top;
            since_ = World().GetTime().time;
        }
        double on = World().GetTime().time - since_;
        bool fresh = !tried_.contains(top) && on >= OpenFrames * Dt;
        if (top.empty() || (!fresh && on <= StayLimit)) {
            return true;
        }
        tried_.insert(top);
        bool left = Leave(top, 0);
        topName_.clear();
        return left;
    }

    int Frames() const { return frames_; }
    int Quits() const { return quits_; }
    const std::string& StuckOn() const { return stuckOn_; }
    const std::set<std::string>& Tried() const { return tried_; }

  private:
    engine::World& World() const { return headless_->world; }

    bool IsShown(const std::string& name) {
        for (engine::Canvas* c : Shown(World())) {
            if (c->Name() == name) {
                return true;
            }
        }
        return false;
    }

    // Taps each button of the screen `name`, then presses back, until it is gone; screens that
    // open over it meanwhile are left first.
    bool Leave(const std::string& name, int covers) {
        engine::Canvas* canvas = TopCanvas(World());
        const bool alone = Shown(World()).size() == 1;
        const int quits = quits_;
        std::vector<engine::Vec2> centres;
        for (engine::Button* b : canvas->Object().GetComponentsInChildren<engine::Button>()) {
            const auto* rect = b->Object().GetComponent<engine::RectTransform>();
            if (rect && b->IsActiveAndEnabled() && b->IsInteractable()) {
                centres.push_back(engine::LocalToScreen(*rect).Apply(rect->GetRect().Center()));
            }
        }
        for (engine::Vec2 centre : centres) {
            if (std::string top = NameOf(TopCanvas(World())); top != name) {
                if (covers >= MaxCovers || !Leave(top, covers + 1)) {
                    return false;
                }
            }
            if (quits_ != quits || !IsShown(name)) {
                return true;
            }
            Tap(centre);
            Step(EffectFrames);
            if (quits_ != quits || !IsShown(name)) {
                return true;
            }
        }
        Key(engine::KeyCode::Escape);
        Step(EffectFrames);
        if (quits_ != quits ? alone : !IsShown(name)) {
            return true;
        }
        stuckOn_ = name;
        return false;
    }

    // Advances the frames, starting the application again when it has quit.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            headless_->Step();
            ++frames_;
            if (World().GetService<engine::Application>().QuitRequested()) {
                ++quits_;
                Start();
            }
        }
    }

    void Start() {
        topName_.clear();
        headless_.reset(); // one world at a time
        headless_ = std::make_unique<pbtest::HeadlessWorld>(Dt, rng_());
        // NOTE: the camera wanders over the book and away from it, so pages are found and lost.
        std::string events = R"({"events": [)";
        for (int at = 0; at < 3600; at += 2 + static_cast<int>(rng_() % 8)) {
            events += at ? "," : "";
            events += R"({"at": )" + std::to_string(at) + R"(, "type": "camera", "book": )" +
                      (rng_() % 4 ? "true" : "false") + R"(, "page": )" +
                      std::to_string(rng_() % 37) + R"(, "distance": 1.)" +
                      std::to_string(rng_() % 9) + R"(, "tilt": )" +
                      std::to_string(static_cast<int>(rng_() % 40) - 20) + "}";
        }
        events += "]}";
        EXPECT_TRUE(World().GetService<device::CameraService>().LoadScript(events).Ok());
        app::BuildMainScene(World());
    }

    engine::Vec2 Point() {
        const engine::Screen& screen = World().GetService<engine::Screen>();
        return {static_cast<float>(rng_() % screen.Width()),
                static_cast<float>(rng_() % screen.Height())};
    }
    // NOTE: each injection asks for the input again: a step may have started a fresh run.
    void Tap(engine::Vec2 at) {
        World().GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Began, at);
        Step();
        World().GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Ended, at);
    }
    void Drag(engine::Vec2 from, engine::Vec2 to) {
        World().GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Began, from);
        for (int i = 1; i <= 6; ++i) {
            Step();
            engine::Vec2 p = from + (to - from) * (static_cast<float>(i) / 6);
            World().GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Moved, p);
        }
        Step();
        World().GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Ended, to);
    }
    void Key(engine::KeyCode key) {
        World().GetService<engine::Input>().InjectKey(key, true);
        Step();
        World().GetService<engine::Input>().InjectKey(key, false);
    }

    std::mt19937 rng_;
    std::unique_ptr<pbtest::HeadlessWorld> headless_;
    std::string topName_;
    double since_ = 0;
    int frames_ = 0;
    int quits_ = 0;
    std::set<std::string> tried_;
    std::string stuckOn_;
};

TEST(MonkeyScreens, EveryScreenReachedCanBeLeft) {
    const long frames = FromEnvironment("PB_SCREEN_MONKEY_FRAMES", 8000);
    Monkey monkey(static_cast<uint32_t>(FromEnvironment("PB_SCREEN_MONKEY_SEED", 24)));
    while (monkey.Frames() < frames) {
        monkey.RandomFrame();
        if (!monkey.Watch()) {
            ADD_FAILURE() << monkey.StuckOn() << " cannot be left: neither a tap on any of its "
                          << "buttons nor the back key takes it away (" << monkey.Frames()
                          << " frames in)";
            break;
        }
    }
    std::string tried;
    for (const std::string& name : monkey.Tried()) {
        tried += " " + name;
    }
    std::printf("monkey: %d frames, %d quits, screens tried:%s\n", monkey.Frames(), monkey.Quits(),
                tried.c_str());
}

} // namespace
