/*
 * Connects animation states to the application's event bus and to animator parameters. Load fills
 * a behaviour's fields from JSON through ReadFields, and the state callbacks then act on those
 * fields. Most events are named by text and go through DispatchEventNamed, which logs names it
 * cannot resolve; AnimatorDispatchEvent sends its text as a key instead. AnimatorDispatchEventEnum
 * alone keeps state between callbacks: two fired flags and a bus listener that it must remove
 * before it is destroyed.
 */
#include "app/page_behaviours/AnimationRelays.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/base/PlatformLog.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <variant>

namespace app {
namespace {

// One template value of a relay: a text or a flag.
struct RelayField {
    const char* name;
    // Points at a member of the behaviour being loaded; the pointer type held here also decides
    // which JSON kind is accepted.
    std::variant<std::string*, bool*> target;
};

// Reads the relay's fields; an unknown name or a value of the wrong kind is a template error,
// logged, and the field keeps its default.
void ReadFields(const nlohmann::json& fields, std::string_view relay,
                std::initializer_list<RelayField> known) {
    // Fields that are missing or not an object leave the defaults in place without a warning.
    if (!fields.is_object()) {
        return;
    }
    for (const auto& [name, value] : fields.items()) {
        // Stays null when no known name matches, which later selects the "is unknown" wording of
        // the warning.
        const RelayField* field = nullptr;
        for (const RelayField& f : known) {
            if (name == f.name) {
                field = &f;
            }
        }
        bool read = false;
        if (field) {
            // The member's type and the JSON type must agree, with no conversion: the text "true"
            // given for isActiveEnter is reported and the flag stays false.
            if (auto* text = std::get_if<std::string*>(&field->target); text && value.is_string()) {
                **text = value.get<std::string>();
                read = true;
            } else if (auto* flag = std::get_if<bool*>(&field->target);
                       flag && value.is_boolean()) {
                **flag = value.get<bool>();
                read = true;
            }
        }
        if (!read) {
            engine::PlatformLog::Warn(std::string(relay) + ": field " + name +
                                      (field ? " has a value of the wrong kind" : " is unknown"));
        }
    }
}

// Turns a name into an EventGlobal value; an unknown name is logged here, so callers just skip
// their work on an empty result.
std::optional<EventGlobal> EventNamed(std::string_view name) {
    std::optional<EventGlobal> value = EventGlobalFromName(name);
    if (!value) {
        Log::Error("EventGlobal " + std::string(name) + " == NULL");
    }
    return value;
}

void SetBoolNamed(engine::Animator& animator, const std::string& name, bool value) {
    // The activators' name fields are empty by default, so a template can set a parameter on entry
    // only, or on exit only.
    if (!name.empty()) {
        animator.SetBool(name, value);
    }
}

void SetTriggerNamed(engine::Animator& animator, const std::string& name) {
    if (!name.empty()) {
        animator.SetTrigger(name);
    }
}

} // namespace

void page_behaviours::RegisterAnimationRelays() {
    using engine::StateMachineBehaviour;
    // Each behaviour is registered under a text of its own, so renaming a class does not change
    // the name that templates use.
    StateMachineBehaviour::Register<AnimatorDispatchEvent>("AnimatorDispatchEvent");
    StateMachineBehaviour::Register<AnimatorDispatchEventEnterExit>(
        "AnimatorDispatchEventEnterExit");
    StateMachineBehaviour::Register<AnimatorDispatchEventEnum>("AnimatorDispatchEventEnum");
    StateMachineBehaviour::Register<BoolActivator>("BoolActivator");
    StateMachineBehaviour::Register<TriggerActivator>("TriggerActivator");
    StateMachineBehaviour::Register<HidePageAnimEvent>("HidePageAnimEvent");
}

void DispatchEventNamed(std::string_view name) {
    if (std::optional<EventGlobal> value = EventNamed(name)) {
        MainContextView::DispatchStrangeEvent(*value);
    }
}

void AnimatorDispatchEvent::Load(const nlohmann::json& fields) {
    ReadFields(fields, "AnimatorDispatchEvent", {{"eventName", &eventName}});
}

void AnimatorDispatchEvent::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&) {
    // The text becomes the key without a lookup among the EventGlobal names, so a misspelt name is
    // not reported here as it is in DispatchEventNamed.
    MainContextView::DispatchStrangeEvent(EventKey(eventName));
}

void AnimatorDispatchEventEnterExit::Load(const nlohmann::json& fields) {
    ReadFields(fields, "AnimatorDispatchEventEnterExit",
               {{"eventNameOnEnter", &eventNameOnEnter}, {"eventNameOnExit", &eventNameOnExit}});
}

void AnimatorDispatchEventEnterExit::OnStateEnter(engine::Animator&,
                                                  const engine::AnimatorStateInfo&) {
    // A field left out of the template still holds "E_None", which is looked up like any other
    // name.
    DispatchEventNamed(eventNameOnEnter);
}

void AnimatorDispatchEventEnterExit::OnStateExit(engine::Animator&,
                                                 const engine::AnimatorStateInfo&) {
    DispatchEventNamed(eventNameOnExit);
}

AnimatorDispatchEventEnum::~AnimatorDispatchEventEnum() {
    // The bus holds a pointer to this object, so the listener has to go before the object does.
    // Removal uses the stored key, because eventNameOnRestart is public and may have changed
    // since.
    if (listening_) {
        MainContextView::RemoveListenerStrangeEvent<&AnimatorDispatchEventEnum::Restart>(listened_,
                                                                                         this);
    }
}

// The two flags can be preset: isActiveEnter true means the entry event counts as already fired
// and stays silent until Restart.
void AnimatorDispatchEventEnum::Load(const nlohmann::json& fields) {
    ReadFields(fields, "AnimatorDispatchEventEnum",
               {{"eventNameOnEnter", &eventNameOnEnter},
                {"eventNameOnExit", &eventNameOnExit},
                {"eventNameOnRestart", &eventNameOnRestart},
                {"isActiveEnter", &isActiveEnter},
                {"isActiveExit", &isActiveExit}});
}

// Dispatches an event once and then blocks it through its flag, which is one of the two members
// passed by reference. Entering twice gives one dispatch; after the restart event the next entry
// dispatches again. The flag is set even when the name was unknown, so that error is not logged on
// every entry.
void AnimatorDispatchEventEnum::Fire(bool& fired, const std::string& eventName) {
    if (fired) {
        return;
    }
    DispatchEventNamed(eventName);
    fired = true;
    // Both flags share one listener, which stays registered after a restart; without this test
    // each new firing would add it again.
    if (listening_) {
        return;
    }
    // If the restart name is unknown, listening_ stays false and the events already fired are not
    // re-armed by the bus.
    if (std::optional<EventGlobal> restart = EventNamed(eventNameOnRestart)) {
        // Kept so that the destructor removes the listener under the same key.
        listened_ = *restart;
        listening_ = true;
        MainContextView::AddListenerStrangeEvent<&AnimatorDispatchEventEnum::Restart>(listened_,
                                                                                      this);
    }
}

void AnimatorDispatchEventEnum::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) {
    Fire(isActiveEnter, eventNameOnEnter);
}

void AnimatorDispatchEventEnum::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&) {
    Fire(isActiveExit, eventNameOnExit);
}

void AnimatorDispatchEventEnum::Restart() {
    // Re-arms entry and exit together, whichever of them had fired, and leaves the listener in
    // place for the next round.
    isActiveEnter = false;
    isActiveExit = false;
}

void BoolActivator::Load(const nlohmann::json& fields) {
    ReadFields(fields, "BoolActivator",
               {{"OnStateEnterSetBool", &OnStateEnterSetBool},
                {"isStateEnterSetBool", &isStateEnterSetBool},
                {"OnStateExitSetBool", &OnStateExitSetBool},
                {"isStateExitSetBool", &isStateExitSetBool}});
}

void BoolActivator::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    // The flag is the value to set, not a switch: a name given without its flag sets the parameter
    // to false.
    SetBoolNamed(animator, OnStateEnterSetBool, isStateEnterSetBool);
}

void BoolActivator::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    SetBoolNamed(animator, OnStateExitSetBool, isStateExitSetBool);
}

void TriggerActivator::Load(const nlohmann::json& fields) {
    ReadFields(fields, "TriggerActivator",
               {{"OnStateEnterSetTrigger", &OnStateEnterSetTrigger},
                {"OnStateExitSetTrigger", &OnStateExitSetTrigger}});
}

void TriggerActivator::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    // Unlike BoolActivator there is no value to configure, only the name of the trigger.
    SetTriggerNamed(animator, OnStateEnterSetTrigger);
}

void TriggerActivator::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    SetTriggerNamed(animator, OnStateExitSetTrigger);
}

void HidePageAnimEvent::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) {
    // Needs no Load, as the event is fixed; it is sent on each entry, with no fired flag.
    MainContextView::DispatchStrangeEvent(EventGlobal::E_HidePageBackgound);
}

} // namespace app
