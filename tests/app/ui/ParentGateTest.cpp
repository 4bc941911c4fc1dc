// The parent gate: holds of the named picture, wrong pictures, closing with and without a
// follow-up, the events in their order and the close delay; the instruction; the orders of the
// pictures over many openings.
#include "app/core/ILocalization.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "engine/ui/Canvas.hpp"

#include "tests/app/ui/AdultsFixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using E = EventGlobal;
using Gate = app::UIParentGateView;
using Picture = Gate::PictureTypes;

// One thing the reader does; `seconds` is how long a picture is held before letting go.
struct Act {
    // Wait is the only act allowed once the gate is gone; the other four need it still open.
    // HoldNamed and HoldOther are relative to the picture the gate asks for, which the test reads
    // after each opening, so the table never names a picture.
    enum Kind { HoldNamed, HoldOther, Close, BackKey, Wait } kind;
    // Read by the two holds and by Wait only. Close and BackKey take no time, so a Wait has to
    // follow them for the close delay to run out.
    double seconds = 0;
};

// An empty `data` requests the gate without a payload. `expected` is compared as a whole list, so
// an extra event, a missing one or a changed order fails the case.
struct GateCase {
    std::string what;
    std::optional<EventGlobal> data;
    std::vector<Act> acts;
    std::vector<EventGlobal> expected;
    bool gateRemains;
};

class ParentGateTest : public uitest::AdultsTest {
  protected:
    // The gate's events as they came, with the time.
    std::vector<std::pair<app::EventKey, double>> seen;
    // World time is kept beside the key so that the close delay can be measured later from the
    // first event heard.
    void Heard(const app::EventRecord& r) { seen.emplace_back(r.key, world.GetTime().time); }

    // Requests a gate and returns its view, or null if none came up. It runs many times on one
    // dispatcher, adding the same listeners again, while the cases expect each event once: they
    // count on a repeated listener not being called twice.
    Gate* Open(std::optional<EventGlobal> data) {
        seen.clear();
        for (E e : {E::E_HideParentGateView, E::E_UICanvasSettingsShow, E::E_UICanvasStartMenuShow,
                    E::E_OpenISBNwww}) {
            Bus().AddListener(e, this, &ParentGateTest::Heard);
        }
        // Not the same as passing a default value: the request without a payload makes the gate
        // fall back to its own follow-up, the settings.
        if (data) {
            Raise(E::E_ShowParentGateView, *data);
        } else {
            Raise(E::E_ShowParentGateView);
        }
        Step(); // the view registers on its first frame
        return ViewOf<Gate>("UICanvasParentGate");
    }
    static void Down(Gate& gate, Picture picture) {
        switch (picture) {
        case Picture::SUN:
            gate.SunOnPointerDown();
            return;
        case Picture::STAR:
            gate.StarOnPointerDown();
            return;
        default:
            gate.MoonOnPointerDown();
            return;
        }
    }
    // Gives a picture that is never the named one. The +1 needs MOON to be the last of consecutive
    // values, which is why MOON wraps round to SUN instead.
    static Picture Other(Picture named) {
        return named == Picture::MOON ? Picture::SUN
                                      : static_cast<Picture>(static_cast<int>(named) + 1);
    }
    // Presses, lets the frames run, then lets go. The time runs through real frames, so the gate
    // may finish and vanish in the middle of the hold.
    void Hold(Gate& gate, Picture picture, double seconds) {
        Down(gate, picture);
        headless.StepSeconds(seconds);
        // Only the address of `gate` is compared, because a completed hold may have destroyed the
        // object; calling the pointer-up on it then would touch freed memory.
        if (ViewOf<Gate>("UICanvasParentGate") == &gate) {
            gate.PictureOnPointerUp();
        }
    }
    // Drops the times, leaving just the order for comparison with a case's list.
    std::vector<app::EventKey> Keys() const {
        std::vector<app::EventKey> keys;
        for (const auto& [key, at] : seen) {
            keys.push_back(key);
        }
        return keys;
    }
};

TEST_F(ParentGateTest, HoldsClosesAndTheirEvents) {
    // NOTE: a hold of 3 s ends in the frame in which the summed frame times reach 3 s.
    const double three = 3.0 + 1.5 / 60;
    // The first row holds for 5.8 s in all, so a timer carried over between holds would open the
    // gate. `three` is 3.025 s, one and a half frames over the limit at 60 frames a second. Note
    // the two orders: a completed hold hides the gate before raising the follow-up, while closing
    // without data raises the start menu before the hide.
    const std::vector<GateCase> cases = {
        {"2.9 s held twice does nothing: each hold starts from 0",
         std::nullopt,
         {{Act::HoldNamed, 2.9}, {Act::HoldNamed, 2.9}},
         {},
         true},
        {"3 s without data opens the settings",
         std::nullopt,
         {{Act::HoldNamed, three}},
         {E::E_HideParentGateView, E::E_UICanvasSettingsShow},
         false},
        {"3 s with a follow-up raises it instead",
         E::E_OpenISBNwww,
         {{Act::HoldNamed, three}},
         {E::E_HideParentGateView, E::E_OpenISBNwww},
         false},
        {"a wrong picture never opens", std::nullopt, {{Act::HoldOther, 6.0}}, {}, true},
        {"a wrong picture first, then the named one",
         std::nullopt,
         {{Act::HoldOther, 1.0}, {Act::HoldNamed, three}},
         {E::E_HideParentGateView, E::E_UICanvasSettingsShow},
         false},
        {"closed without data: the start menu, then the hide",
         std::nullopt,
         {{Act::Close}, {Act::Wait, 0.5}},
         {E::E_UICanvasStartMenuShow, E::E_HideParentGateView},
         false},
        {"closed with a follow-up: only the hide",
         E::E_OpenISBNwww,
         {{Act::Close}, {Act::Wait, 0.5}},
         {E::E_HideParentGateView},
         false},
        {"the back key closes as the button does",
         std::nullopt,
         {{Act::BackKey}, {Act::Wait, 0.5}},
         {E::E_UICanvasStartMenuShow, E::E_HideParentGateView},
         false},
        {"a second close while closing changes nothing",
         std::nullopt,
         {{Act::Close}, {Act::Wait, 0.2}, {Act::Close}, {Act::Wait, 0.5}},
         {E::E_UICanvasStartMenuShow, E::E_HideParentGateView},
         false},
    };
    // All cases run in one world, so each must leave no gate or opened screen behind for the next.
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.what);
        Gate* gate = Open(c.data);
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(gate->IsRegistered());
        const Picture named = gate->selectedPictureType;
        // A negative value means that the case never closed the gate, which skips the delay checks
        // below.
        double closedAt = -1;
        for (const Act& act : c.acts) {
            // A Wait may outlast the gate, the other acts may not. In the double-close case this
            // also proves that 0.2 s after the first close the gate is still there. The break
            // leaves the loop over the acts, and the case goes on to its final checks.
            if (act.kind != Act::Wait && ViewOf<Gate>("UICanvasParentGate") != gate) {
                ADD_FAILURE() << "the gate went before the reader was done";
                break;
            }
            switch (act.kind) {
            case Act::HoldNamed:
                Hold(*gate, named, act.seconds);
                break;
            case Act::HoldOther:
                Hold(*gate, Other(named), act.seconds);
                break;
            case Act::Close:
                // Keeps the time of the first close. If a second close 0.2 s later restarted the
                // delay, the first event would come about 0.2 s late and fail the check below.
                closedAt = closedAt < 0 ? world.GetTime().time : closedAt;
                gate->closeButton->Press();
                break;
            case Act::BackKey:
                closedAt = world.GetTime().time;
                Raise(E::E_AppBackButton);
                break;
            case Act::Wait:
                headless.StepSeconds(act.seconds);
                break;
            }
        }
        Step();
        // Converts the table's EventGlobal values to EventKey, so that both lists have the same
        // type.
        std::vector<app::EventKey> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Keys(), expected);
        EXPECT_EQ(Count("UICanvasParentGate"), c.gateRemains ? 1 : 0);
        // The test for an empty list guards front(); where events were expected, their absence has
        // already failed the comparison of keys.
        if (closedAt >= 0 && !seen.empty()) {
            // Together the two checks allow the first event up to one frame late, but never early
            // beyond rounding.
            EXPECT_NEAR(seen.front().second - closedAt, Gate::CloseDelay, 1.0 / 60 + 1e-6);
            EXPECT_GE(seen.front().second - closedAt, Gate::CloseDelay - 1e-6);
        }
        // Letting go must have reset the hold. The gate is then hidden by hand, since a request
        // while it is open would bring back this one instead of making a new one.
        if (c.gateRemains) {
            Gate* still = ViewOf<Gate>("UICanvasParentGate");
            ASSERT_EQ(still, gate);
            EXPECT_FLOAT_EQ(still->timer, 0);
            EXPECT_FALSE(still->IsPressed);
            Raise(E::E_HideParentGateView);
            Step();
        }
        // Raised after every case, whichever screen it opened: hiding a screen that is not there
        // only logs.
        Raise(E::E_UICanvasSettingsHide);
        Raise(E::E_UICanvasStartMenuHide);
        Step();
    }
}

TEST_F(ParentGateTest, PressedImagesFollowTheFingerAndTheTitleHidesWhileHeld) {
    Gate* gate = Open(std::nullopt);
    ASSERT_NE(gate, nullptr);
    const Picture named = gate->selectedPictureType;
    const Picture other = Other(named);
    auto pressedOf = [&](Picture p) {
        return p == Picture::SUN    ? gate->pressedSun.Get()
               : p == Picture::STAR ? gate->pressedStar.Get()
                                    : gate->pressedMoon.Get();
    };
    // A wrong picture gets the same sound, pressed image and hidden title as the right one; only
    // IsPressed, which lets the timer run, tells them apart.
    Down(*gate, other);
    EXPECT_EQ(LastPlayed(), "main_button");
    EXPECT_TRUE(pressedOf(other)->ActiveSelf());
    EXPECT_FALSE(gate->title->ActiveSelf());
    EXPECT_FALSE(gate->IsPressed) << "a wrong picture does not count";
    gate->PictureOnPointerUp();
    EXPECT_FALSE(pressedOf(other)->ActiveSelf());
    EXPECT_TRUE(gate->title->ActiveSelf());
    Down(*gate, named);
    EXPECT_TRUE(gate->IsPressed);
    EXPECT_TRUE(pressedOf(named)->ActiveSelf());
    // One second is well below the three that would finish the hold, so the gate is still there
    // for the close button, pressed here with the picture still held.
    headless.StepSeconds(1);
    EXPECT_NEAR(gate->timer, 1.0, 1.0 / 60);
    gate->closeButton->Press();
    EXPECT_EQ(LastPlayed(), "exit_button");
    EXPECT_TRUE(headless.log.Contains("Click to TestWarning "));
}

// A word table with a gap: it knows SUN and STAR and answers any other key with an empty text,
// which makes the instruction keep its English name.
class WordsFor : public app::ILocalization {
  public:
    std::shared_ptr<engine::Sprite> GetImage(std::span<const app::LocalizationImage>) override {
        return nullptr;
    }
    // The returned reference points to `shown_`, so a text is good only until the next call.
    const std::string& GetText(std::string_view key, bool) override {
        shown_ = key == "SUN" ? "Sonce" : key == "STAR" ? "Zvezda" : "";
        return shown_;
    }

  private:
    std::string shown_;
};

// Needs each picture to be named at least once in the 30 openings, as the expected set holds the
// texts of all three.
TEST_F(ParentGateTest, TheInstructionNamesThePictureInTheLanguageOnly) {
    WordsFor slovene;
    std::set<std::string> messages;
    for (int i = 0; i < 30; ++i) {
        Gate* gate = Open(std::nullopt);
        ASSERT_NE(gate, nullptr);
        messages.insert(gate->message->GetText());
        // The first text is taken before the table is swapped; LoadView then writes the
        // instruction again from the new one. `slovene` outlives each gate, which is hidden and
        // stepped away within the same pass.
        gate->texts = &slovene;
        gate->LoadView();
        messages.insert(gate->message->GetText());
        Raise(E::E_HideParentGateView);
        Step();
    }
    // Five texts rather than six: the moon reads the same before and after the swap, and the set
    // merges the two.
    const std::set<std::string> expected = {
        "Touch the<size=120> sun </size>for 3 seconds to continue",
        "Touch the<size=120> star </size>for 3 seconds to continue",
        "Touch the<size=120> moon </size>for 3 seconds to continue",
        "Touch the<size=120> Sonce </size>for 3 seconds to continue",
        "Touch the<size=120> Zvezda </size>for 3 seconds to continue",
    };
    // The moon has no word in this table: its English name stands.
    EXPECT_EQ(messages, expected);
}

TEST_F(ParentGateTest, EveryOrderOfThePicturesAndEveryPictureComeUp) {
    std::set<std::string> orders;
    std::set<Picture> named;
    for (int i = 0; i < 60; ++i) {
        Gate* gate = Open(std::nullopt);
        ASSERT_NE(gate, nullptr);
        std::string order;
        // The holders are visited in a fixed order, so the joined child names spell out which
        // picture sits in which place.
        for (engine::RectTransform* holder :
             {gate->sunHolder.Get(), gate->starHolder.Get(), gate->moonHolder.Get()}) {
            ASSERT_EQ(holder->Object().ChildCount(), 1);
            const engine::SceneObject* picture = holder->Object().Children().front();
            order += picture->Name() + " ";
            // A picture moved to another holder must sit exactly on its anchor, with no offset
            // kept from its former place.
            EXPECT_EQ(picture->GetComponent<engine::RectTransform>()->anchoredPosition,
                      (engine::Vec2{0, 0}));
        }
        orders.insert(order);
        named.insert(gate->selectedPictureType);
        Raise(E::E_HideParentGateView);
        Step();
    }
    // Three pictures in three places allow 3 * 2 * 1 = 6 orders, so six different strings mean
    // that every order came up.
    EXPECT_EQ(orders.size(), 6u);
    EXPECT_EQ(named, (std::set<Picture>{Picture::SUN, Picture::STAR, Picture::MOON}));
}

TEST_F(ParentGateTest, ASecondRequestBringsBackTheOpenGate) {
    Gate* gate = Open(E::E_OpenISBNwww);
    ASSERT_NE(gate, nullptr);
    // Sent without data, which on a new gate would mean the settings; the open gate must not take
    // that over.
    Raise(E::E_ShowParentGateView);
    Step();
    EXPECT_EQ(Count("UICanvasParentGate"), 1);
    EXPECT_EQ(gate->endEvent, E::E_OpenISBNwww) << "the open gate keeps what it guards";
}

} // namespace
