// The relays between a page's animation states and the application: events dispatched on
// entry and exit, parameters set, the once-only relay and its re-arming, animation events.
#include "app/page_behaviours/AnimationRelays.hpp"
#include "app/page_behaviours/AnimationAction.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using app::EventKey;

// Kept at namespace level because Hear is a plain function and can capture nothing. It outlives a
// single test, so Make empties it; a test that does not use Make has to do so itself.
std::vector<std::string> heard;
void Hear(const app::EventRecord& r) {
    // The prefix tells a text key from the event spelled the same way, which would otherwise leave
    // identical entries.
    heard.emplace_back(r.key.IsText() ? "text " + std::string(r.key.Text())
                                      : std::string(r.key.Name()));
}

class AnimationRelaysTest : public uitest::ScreenTest {
  protected:
    engine::Animator* animator = nullptr;

    // A state machine whose state "Relay" carries `behaviour` (type and fields as in templates),
    // between the states "A" and "B"; it starts in "A".
    void Make(const std::string& behaviour) {
        // The behaviour text is pasted into the list as it stands, so a caller can pass several
        // objects separated by commas. No state has transitions: the machine moves only when a
        // test calls Play, and no transition uses up a trigger that was set.
        const std::string text = R"({"parameters": [{"name": "Flag", "type": "Bool"},
            {"name": "Go", "type": "Trigger"}, {"name": "Done", "type": "Trigger"},
            {"name": "GoodJobAnimEnd", "type": "Bool"}],
            "defaultState": "A",
            "states": [{"name": "A"}, {"name": "B"},
                       {"name": "Relay", "behaviours": [)" +
                                 behaviour + "]}]}";
        auto controller = engine::AnimatorController::ParseText(text);
        ASSERT_TRUE(controller.Ok()) << controller.ErrorText();
        engine::SceneObject* page = world.CreateObject("Page");
        animator = page->AddComponent<engine::Animator>();
        animator->controller = *controller;
        heard.clear();
    }
    void Listen(std::initializer_list<EventKey> keys) {
        for (EventKey key : keys) {
            Bus().AddListener(key, &Hear);
        }
    }
    // Enters the relay's state, then leaves it.
    void Visit() {
        // No frame is stepped here. The entry and exit hooks run within the Play calls, and the
        // tests look at heard straight afterwards.
        animator->Play("Relay");
        animator->Play("B");
    }
};

TEST_F(AnimationRelaysTest, DispatchEventSendsItsTextOnExitOnly) {
    Make(R"({"type": "AnimatorDispatchEvent", "fields": {"eventName": "E_HidePageBackgound"}})");
    // Listens to the same name both as a text key and as an event, so a relay that sent the wrong
    // kind, or both, would show up in heard.
    Listen({EventKey("E_HidePageBackgound"), EventGlobal::E_HidePageBackgound});
    animator->Play("Relay");
    EXPECT_TRUE(heard.empty()) << "nothing on entry";
    animator->Play("B");
    EXPECT_EQ(heard, (std::vector<std::string>{"text E_HidePageBackgound"}))
        << "the text key only, never the event of that name";
    Visit();
    // heard was not cleared, so the two entries are one from the first exit and one from the exit
    // inside Visit.
    EXPECT_EQ(heard.size(), 2u) << "every exit";
}

TEST_F(AnimationRelaysTest, EnterExitSendsTheNamedEvents) {
    struct Case {
        const char* fields;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {R"({"eventNameOnEnter": "E_HidePageBackgound", "eventNameOnExit": "E_ClearARContent"})",
         {"E_HidePageBackgound", "E_ClearARContent"}},
        {"{}", {"E_None", "E_None"}},
        {R"({"eventNameOnEnter": "e_hidepagebackgound", "eventNameOnExit": "E_Nothing"})", {}},
    };
    for (const Case& c : cases) {
        Make(std::string(R"({"type": "AnimatorDispatchEventEnterExit", "fields": )") + c.fields +
             "}");
        // The text key is listened to as well: had this relay sent its name as text, heard would
        // hold an extra entry with the "text " prefix.
        Listen({EventGlobal::E_HidePageBackgound, EventGlobal::E_ClearARContent,
                EventGlobal::E_None, EventKey("E_HidePageBackgound")});
        // Cleared in each round, so that a complaint from an earlier case is not taken for one
        // from this visit.
        headless.log.Clear();
        Visit();
        // Names are matched with their case, so the lowercase spelling is no event: nothing is
        // sent and the name is logged. Left-out fields are different, as they send E_None on both
        // hooks.
        EXPECT_EQ(heard, c.heard) << c.fields;
        EXPECT_EQ(Logged("== NULL"), c.heard.empty()) << "a name that is no event is logged";
        // The bus outlives the round, so the listeners come off before the next round registers
        // the same four again.
        Bus().RemoveListener(EventGlobal::E_HidePageBackgound, &Hear);
        Bus().RemoveListener(EventGlobal::E_ClearARContent, &Hear);
        Bus().RemoveListener(EventGlobal::E_None, &Hear);
        Bus().RemoveListener(EventKey("E_HidePageBackgound"), &Hear);
    }
}

TEST_F(AnimationRelaysTest, EnumFiresOnceUntilItsRestartEvent) {
    Make(R"({"type": "AnimatorDispatchEventEnum", "fields": {
        "eventNameOnEnter": "E_HidePageBackgound", "eventNameOnExit": "E_ClearARContent",
        "eventNameOnRestart": "E_RestartARContent"}})");
    Listen({EventGlobal::E_HidePageBackgound, EventGlobal::E_ClearARContent});
    Visit();
    Visit();
    Visit();
    // Three visits leave one pair: entry and exit are each sent once, and the first entry does not
    // use up the exit that follows it.
    EXPECT_EQ(heard, (std::vector<std::string>{"E_HidePageBackgound", "E_ClearARContent"}));
    Raise(EventGlobal::E_RestartARContent);
    // Emptied after the restart event, so the check below counts only what the two later visits
    // send.
    heard.clear();
    Visit();
    Visit();
    EXPECT_EQ(heard, (std::vector<std::string>{"E_HidePageBackgound", "E_ClearARContent"}))
        << "re-armed once by the restart event";
}

TEST_F(AnimationRelaysTest, EnumStopsListeningWhenItsStateMachineGoes) {
    Make(R"({"type": "AnimatorDispatchEventEnum", "fields": {
        "eventNameOnEnter": "E_HidePageBackgound", "eventNameOnRestart": "E_RestartARContent"}})");
    // Only the difference matters, since the application may have listeners of its own for this
    // event. The count is taken after Make, so the relay's listener has to appear with the visit.
    const int before = Bus().ListenerCount(EventGlobal::E_RestartARContent);
    Visit();
    EXPECT_EQ(Bus().ListenerCount(EventGlobal::E_RestartARContent), before + 1);
    // The animator goes with its object, so the pointer is not used after this line.
    world.DestroyImmediate(&animator->Object());
    Step();
    EXPECT_EQ(Bus().ListenerCount(EventGlobal::E_RestartARContent), before);
    Raise(EventGlobal::E_RestartARContent); // nothing left to call
}

TEST_F(AnimationRelaysTest, ActivatorsSetTheirParameters) {
    Make(R"({"type": "BoolActivator", "fields": {"OnStateEnterSetBool": "Flag",
        "isStateEnterSetBool": true, "OnStateExitSetBool": "Flag", "isStateExitSetBool": false}},
        {"type": "TriggerActivator", "fields": {"OnStateEnterSetTrigger": "Go",
        "OnStateExitSetTrigger": "Done"}})");
    animator->Play("Relay");
    EXPECT_TRUE(animator->GetBool("Flag"));
    // GetBool also reads a trigger and tells whether it is set. Go is set by the entry, while Done
    // has to wait for the exit.
    EXPECT_TRUE(animator->GetBool("Go"));
    EXPECT_FALSE(animator->GetBool("Done"));
    animator->Play("B");
    // The exit flag is false, and that value is written: Flag goes back from true to false instead
    // of keeping its entry value.
    EXPECT_FALSE(animator->GetBool("Flag"));
    EXPECT_TRUE(animator->GetBool("Done"));
}

TEST_F(AnimationRelaysTest, EmptyParameterNamesSetNothing) {
    Make(R"({"type": "BoolActivator", "fields": {"isStateEnterSetBool": true}},
        {"type": "TriggerActivator"})");
    headless.log.Clear();
    Visit();
    // The bool relay is told to set something on entry but has no parameter name, and the trigger
    // relay has no fields at all, so the declared parameters must keep their initial values.
    EXPECT_FALSE(animator->GetBool("Flag"));
    EXPECT_FALSE(animator->GetBool("Go"));
}

TEST_F(AnimationRelaysTest, HidePageAndGoodJobActOnTheirHooks) {
    Make(R"({"type": "HidePageAnimEvent"}, {"type": "GoodJobAnim"})");
    Listen({EventGlobal::E_HidePageBackgound});
    animator->Play("Relay");
    EXPECT_EQ(heard, (std::vector<std::string>{"E_HidePageBackgound"}));
    EXPECT_FALSE(animator->GetBool("GoodJobAnimEnd"));
    animator->Play("B");
    // Still one entry after leaving: the hide event is sent on entry only. GoodJobAnim is the
    // reverse, as its parameter is still false inside the state and true after the exit.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(animator->GetBool("GoodJobAnimEnd"));
}

TEST_F(AnimationRelaysTest, AFieldOfTheWrongKindIsReportedAndKeepsItsDefault) {
    // Cleared before Make, not after it as in the tests above, so that complaints raised while the
    // fields are being read are kept.
    headless.log.Clear();
    Make(R"({"type": "AnimatorDispatchEventEnterExit", "fields": {"eventNameOnEnter": 3,
        "eventNameOnExt": "E_ClearARContent"}})");
    Listen({EventGlobal::E_None});
    Visit();
    // The number 3 is not taken as an event's index, and the misspelled exit field does not reach
    // the real one, so both hooks still send their default, E_None.
    EXPECT_EQ(heard, (std::vector<std::string>{"E_None", "E_None"}));
    EXPECT_TRUE(headless.log.Contains("eventNameOnEnter has a value of the wrong kind"));
    EXPECT_TRUE(headless.log.Contains("eventNameOnExt is unknown"));
}

TEST_F(AnimationRelaysTest, AnimationEventsCallAnimationAct) {
    auto controller = engine::AnimatorController::ParseText(R"({"states": [{"name": "Show",
        "length": 1, "clip": {"length": 1, "events": [
            {"time": 0.5, "function": "AnimationAct", "string": "E_HidePageBackgound"}]}}]})");
    ASSERT_TRUE(controller.Ok()) << controller.ErrorText();
    engine::SceneObject* page = world.CreateObject("Page");
    page->AddComponent<engine::Animator>()->controller = *controller;
    // The receiver sits on the same object as the animator, and the clip's event names the
    // function to call on it.
    page->AddComponent<app::AnimationAction>();
    heard.clear();
    Listen({EventGlobal::E_HidePageBackgound});
    // The event lies at 0.5 s. The first step ends at about 0.4 s, before it, and the second at
    // about 0.6 s, so it is crossed once.
    headless.StepSeconds(0.4);
    EXPECT_TRUE(heard.empty());
    headless.StepSeconds(0.2);
    EXPECT_EQ(heard, (std::vector<std::string>{"E_HidePageBackgound"}));
}

} // namespace
