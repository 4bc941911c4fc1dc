/*
 * Drives a GestureRecognizer with scripted touches and mouse actions and checks the gesture events
 * it dispatches. Run turns each script entry into injected input, steps the world by 0.05 s and
 * then calls the recognizer, whose events reach a Recorder through the fixture's own dispatcher.
 * The recorder's words are joined per frame and compared with one expected string, while payloads
 * are kept aside for checks on times, counts and points. Scripts in one test share a recognizer,
 * so each has to leave it in its default state before the next begins.
 */
#include "app/core/GestureRecognizer.hpp"
#include "app/core/ClassWideFields.hpp"
#include "app/core/DeviceTools.hpp"
#include "device/info/Info.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace app;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Writes every gesture event of a frame as a word: "tap<count>", "h" (hold), "sw<state>",
// "z<state>", "drag".
struct Recorder {
    void Tap(const EventRecord& r) {
        const TapModel* m = r.data.Get<TapModel>();
        words.push_back("tap" + std::to_string(m->tapCount));
        taps.push_back(*m);
    }
    // The word alone cannot show how long the finger has rested, so the time is kept beside it.
    void Hold(const EventRecord& r) {
        words.push_back("h");
        holdTimes.push_back(r.data.Get<HoldModel>()->EventTime);
    }
    void Swipe(const EventRecord& r) {
        words.push_back("sw" + std::to_string(r.data.Get<SwipeModel>()->state));
    }
    void Zoom(const EventRecord& r) {
        const ZoomModel* m = r.data.Get<ZoomModel>();
        words.push_back("z" + std::to_string(m->state));
        zooms.push_back(*m);
    }
    // Hears the begin, the move and the end of a drag alike. No expected string contains this
    // word, so a drag event raised during a script fails its comparison.
    void Drag() { words.push_back("drag"); }

    // Holds one frame only, since Run clears it before each step; the vectors below keep growing
    // for the life of the fixture.
    std::vector<std::string> words;
    std::vector<TapModel> taps;
    std::vector<float> holdTimes;
    std::vector<ZoomModel> zooms;
};

class GestureTest : public pbtest::WorldTest {
  protected:
    GestureTest() {
        // NOTE: no context here to start the class-wide touch and mouse fields afresh.
        ResetClassWideFields();
        // Script coordinates are pixels within this size, and the panel of AddBlocker has the same
        // size.
        world.GetService<engine::Screen>().SetSize(400, 800);
        for (EventGlobal e : {EventGlobal::E_InputBeginDrag, EventGlobal::E_InputDrag,
                              EventGlobal::E_InputEndDrag}) {
            dispatcher.AddListener(e, &recorder, &Recorder::Drag);
        }
        dispatcher.AddListener(EventGlobal::E_InputTap, &recorder, &Recorder::Tap);
        dispatcher.AddListener(EventGlobal::E_InputHold, &recorder, &Recorder::Hold);
        dispatcher.AddListener(EventGlobal::E_Swipe, &recorder, &Recorder::Swipe);
        dispatcher.AddListener(EventGlobal::E_Zoom, &recorder, &Recorder::Zoom);
    }
    // As a phone: touches, not the mouse, from the first frame.
    void UseTouch() { world.GetService<device::Info>().SetTouchScreenSeen(); }

    // A screen with a 100 x 100 touch blocker around (50, 50) and a plain panel over it all.
    void AddBlocker() {
        engine::SceneObject* c = world.CreateObject("Canvas");
        auto* rt = c->AddComponent<engine::RectTransform>();
        c->AddComponent<engine::Canvas>();
        (void)rt;
        auto element = [&](const char* name, Vec2 offset, Vec2 size) {
            engine::SceneObject* o = world.CreateObject(name, c);
            auto* r = o->AddComponent<engine::RectTransform>();
            r->anchoredPosition = offset;
            r->sizeDelta = size;
            o->AddComponent<engine::Image>();
            return o;
        };
        // Offsets count from the screen centre (200, 400), so the blocker lands at 200 - 150 = 50
        // and 400 - 350 = 50. The panel carries no tag: presses elsewhere still meet UI, yet have
        // to be recognised as gestures.
        element("panel", {}, {400, 800});
        element("blocker", {-150, -350}, {100, 100})->SetTag("blockForTouch");
    }

    // One frame per entry; tokens: B0@x,y M0@x,y E0@x,y (touches), m@x,y (mouse move),
    // d and u (button 0), w<delta> (wheel), "-" nothing. Answers the words per frame, "|" apart.
    std::string Run(const std::vector<std::string>& frames) {
        auto& input = world.GetService<engine::Input>();
        std::string out;
        for (size_t f = 0; f < frames.size(); ++f) {
            std::istringstream tokens(frames[f]);
            for (std::string t; tokens >> t;) {
                Vec2 at{};
                // Tokens without a position, such as d or w1, leave the point at zero and do not
                // use it.
                if (auto p = t.find('@'); p != std::string::npos) {
                    auto comma = t.find(',', p);
                    at = {std::stof(t.substr(p + 1, comma - p - 1)),
                          std::stof(t.substr(comma + 1))};
                }
                switch (t[0]) {
                case 'B':
                    // The finger number is a single digit: B1 begins finger 1.
                    input.InjectTouch(t[1] - '0', TouchPhase::Began, at);
                    break;
                case 'M':
                    input.InjectTouch(t[1] - '0', TouchPhase::Moved, at);
                    break;
                case 'E':
                    input.InjectTouch(t[1] - '0', TouchPhase::Ended, at);
                    break;
                case 'm':
                    input.InjectMouseMove(at);
                    break;
                case 'd':
                    input.InjectMouseButton(0, true);
                    break;
                case 'u':
                    input.InjectMouseButton(0, false);
                    break;
                case 'w':
                    input.InjectScroll(std::stof(t.substr(1)));
                    break;
                default:
                    break;
                }
            }
            recorder.words.clear();
            // The world moves on before the recognizer is called, so the input injected above
            // belongs to the frame it reads. The fixed step makes durations countable: three
            // resting frames are 0.15 s.
            world.Step(0.05f);
            recognizer.UpdateMainContextInput();
            std::string words;
            for (const std::string& w : recorder.words) {
                words += (words.empty() ? "" : " ") + w;
            }
            // A run of n frames gives n - 1 bars, quiet frames included: three frames with a tap
            // in the second read "|tap1|".
            out += (f == 0 ? "" : "|") + words;
        }
        return out;
    }

    // Declared before the recognizer, which is handed a reference to it, so it is constructed
    // earlier and destroyed later.
    EventDispatcher dispatcher;
    Recorder recorder;
    GestureRecognizer recognizer{world, dispatcher};
};

struct Script {
    const char* name;
    std::vector<std::string> frames;
    const char* expected;
};

TEST_F(GestureTest, TouchSequences) {
    // A swipe reads sw4 on the first move, sw5 while it goes on and sw6 at its end; a zoom reads
    // z1, z2 and z3 in the same way. A "-" frame injects nothing, so a finger that is down stays
    // down and rests, which brings the h words.
    const Script scripts[] = {
        {"quick tap", {"B0@200,400", "E0@200,400", "-"}, "|tap1|"},
        {"moving 0.1 s then lifting taps",
         {"B0@300,100", "M0@310,100", "M0@320,100", "E0@320,100", "-"},
         "|sw4|sw5|sw6 tap1|"},
        {"moving 0.2 s then lifting does not",
         {"B0@200,400", "M0@210,400", "M0@220,400", "M0@230,400", "M0@240,400", "E0@240,400", "-",
          "-"},
         "|sw4|sw5|sw5|sw5|sw6||"},
        {"a touch beginning on a blocker is ignored until a new one",
         {"B0@50,50", "-", "M0@60,50", "E0@60,50", "-", "B0@300,600", "E0@300,600"},
         "||||||tap1"},
        {"resting, moving and resting again holds",
         {"B0@200,400", "-", "-", "M0@210,400", "-", "-", "E0@210,400", "-"},
         "|h|h|sw4|sw5 h|sw5 h|sw6|"},
        {"second finger ends a swipe and starts a zoom",
         {"B0@200,200", "M0@210,200", "M0@220,200", "B1@300,300", "-", "-", "M1@310,300",
          "E1@310,300", "-", "E0@220,200", "-"},
         "|sw4|sw5|sw6 h|h|z1 h|z2 h|z3 h|h||"},
        {"lifting the first of two fingers",
         {"B0@150,500", "B1@350,500", "-", "E0@150,500", "-", "-", "E1@350,500", "-"},
         "|h|z1 h|z2 tap1|z3|h||"},
    };
    AddBlocker();
    UseTouch();
    for (const Script& s : scripts) {
        EXPECT_EQ(Run(s.frames), s.expected) << s.name;
        EXPECT_EQ(recognizer.state, stateTouch::STdefault) << s.name;
    }
}

TEST_F(GestureTest, HoldTimeGrowsAndRestartsAfterAMove) {
    UseTouch();
    Run({"B0@200,400", "-", "-", "-", "M0@210,400", "-", "-", "E0@210,400"});
    // Three resting frames before the move and two after it make five holds; the frames that
    // touch, move or lift add none.
    ASSERT_EQ(recorder.holdTimes.size(), 5u);
    const float expected[] = {0.05f, 0.1f, 0.15f, 0.05f, 0.1f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(recorder.holdTimes[i], expected[i], 1e-5f) << i;
    }
}

TEST_F(GestureTest, TapPayloadCarriesTheStateAndTheCounts) {
    UseTouch();
    // The count is class-wide, so the test measures its growth and not a fixed total.
    int before = GestureRecognizer::tapGlobalCount;
    // The second touch begins two frames, 0.1 s, after the first lifts and at the same point,
    // which makes it a double tap.
    Run({"B0@200,400", "E0@200,400", "-", "B0@200,400", "E0@200,400", "-"});
    ASSERT_EQ(recorder.taps.size(), 2u);
    EXPECT_EQ(recorder.taps[1].tapCount, 2); // the platform's double tap
    EXPECT_EQ(recorder.taps[1].tapGlobalCount, before + 2);
    EXPECT_EQ(recorder.taps[1].stateT, 0);
    EXPECT_EQ(recorder.taps[1].point1, (engine::Vec3{200, 400, 0}));
    EXPECT_FALSE(recorder.taps[1].isTapOnDragObject);
}

TEST_F(GestureTest, MouseSequences) {
    // Without UseTouch the mouse is read. The tap comes on the press, not on the release, and
    // moving with the button down reports h beside the swipe, unlike the single moving finger in
    // the touch scripts.
    const Script scripts[] = {
        {"tap then hold", {"m@200,400", "d", "-", "-", "u", "-"}, "|tap1|h|h||"},
        {"swipe",
         {"m@200,400", "d", "d m@220,400", "m@240,400", "u", "-", "-"},
         "|tap1|sw4 h|sw5 h|sw6||"},
        {"wheel zoom", {"m@200,400", "w1", "-", "-", "-"}, "|z1|z2|z3|"},
        {"a press on a blocker is no tap", {"m@50,50", "d", "-", "u"}, "|||"},
    };
    AddBlocker();
    for (const Script& s : scripts) {
        EXPECT_EQ(Run(s.frames), s.expected) << s.name;
        EXPECT_EQ(recognizer.state, stateTouch::STdefault) << s.name;
    }
    // The wheel's zoom: fingers 200 pixels above and below the mouse, then moved by 100.
    ASSERT_EQ(recorder.zooms.size(), 3u);
    // With the mouse at y = 400, the upper point is 400 + 200 + 100 = 700 and the lower one 400 -
    // 200 - 100 = 100.
    EXPECT_EQ(recorder.zooms[0].point1, (engine::Vec3{200, 700, 0}));
    EXPECT_EQ(recorder.zooms[0].point2, (engine::Vec3{200, 100, 0}));
    EXPECT_EQ(recorder.zooms[0].point1Delta, (engine::Vec3{0, 100, 0}));
    // The point stays where it was in the first event: one turn of the wheel moves it once,
    // although the zoom lasts three frames.
    EXPECT_EQ(recorder.zooms[1].point1, (engine::Vec3{200, 700, 0}));
}

} // namespace
