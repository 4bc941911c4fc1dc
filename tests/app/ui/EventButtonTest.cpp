// The template's event button: a click plays its sound, when it names one, and then raises its
// events in order; a name that is no event is skipped.
#include "app/ui/EventButton.hpp"
#include "engine/ui/Button.hpp"

#include "tests/app/ui/AdultsFixture.hpp"

#include <gtest/gtest.h>

namespace {

using E = app::EventGlobal;

class EventButtonTest : public uitest::AdultsTest {
  protected:
    // The names are set before the first frame, which is when the control looks them up: the test
    // finds the warning about an unknown event before any click.
    engine::Button* Make(std::vector<std::string> events, std::string sound) {
        engine::SceneObject* object = world.CreateObject("TestEventButton");
        auto* button = object->AddComponent<engine::Button>();
        auto* control = object->AddComponent<app::EventButton>();
        control->events = std::move(events);
        control->sound = std::move(sound);
        Step();
        return button;
    }
};

TEST_F(EventButtonTest, AClickPlaysTheSoundThenRaisesTheEventsInOrder) {
    struct Case {
        std::string sound;
        size_t played;
    };
    // Listed in the opposite order to the one expected below, so the result can't come from the
    // order of watching.
    Watch({E::E_UICanvasHUDHide, E::E_DesignedForFamiliesHide});
    for (const Case& c : {Case{"main_button", 1}, Case{"", 0}}) {
        SCOPED_TRACE("sound \"" + c.sound + "\"");
        uitest::raised.clear();
        // The manager is shared and its count keeps growing, so the click is measured by the
        // difference.
        const size_t before = app::SFXManager::Instance().sfxEfectstarted.size();
        // The unknown name stands between two real ones: skipping it must neither stop the later
        // event nor change the order.
        engine::Button* button =
            Make({"E_DesignedForFamiliesHide", "E_NoSuchEvent", "E_UICanvasHUDHide"}, c.sound);
        EXPECT_TRUE(Logged("no event named E_NoSuchEvent"));
        EXPECT_TRUE(uitest::raised.empty()) << "nothing before the click";

        button->Press();
        EXPECT_EQ(app::SFXManager::Instance().sfxEfectstarted.size() - before, c.played);
        if (c.played) {
            EXPECT_EQ(LastPlayed(), c.sound);
        }
        // The same two events are expected with and without a sound, so a button that plays
        // nothing still does its work.
        const std::vector<app::EventKey> expected = {E::E_DesignedForFamiliesHide,
                                                     E::E_UICanvasHUDHide};
        EXPECT_EQ(uitest::raised, expected);
    }
}

} // namespace
