#pragma once
// State behaviours that let a page's animation tell the application something happened (an
// event through MainContextView's bus) or set parameters of its own state machine. Template
// values come from the controller's state entry ("behaviours": [{"type", "fields"}]).
#include "app/core/EventKey.hpp"
#include "engine/anim/StateMachineBehaviour.hpp"

#include <string>

namespace app {

// Leaving the state dispatches `eventName` as a text key (not as an EventGlobal value).
class AnimatorDispatchEvent : public engine::StateMachineBehaviour {
  public:
    std::string eventName;

    void Load(const nlohmann::json& fields) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Entering and leaving dispatch the EventGlobal values named by the two fields.
class AnimatorDispatchEventEnterExit : public engine::StateMachineBehaviour {
  public:
    std::string eventNameOnEnter = "E_None";
    std::string eventNameOnExit = "E_None";

    void Load(const nlohmann::json& fields) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Like AnimatorDispatchEventEnterExit, but each event fires once until the event named by
// `eventNameOnRestart` re-arms both.
class AnimatorDispatchEventEnum : public engine::StateMachineBehaviour {
  public:
    std::string eventNameOnEnter = "E_None";
    std::string eventNameOnExit = "E_None";
    std::string eventNameOnRestart = "E_None";
    bool isActiveEnter = false;
    bool isActiveExit = false;

    ~AnimatorDispatchEventEnum() override;
    void Load(const nlohmann::json& fields) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void Restart();

  private:
    void Fire(bool& fired, const std::string& eventName);

    EventKey listened_; // the restart key listened to, valid while listening_
    bool listening_ = false;
};

// Sets a bool parameter of its state machine on entry and on exit (an empty name sets nothing).
class BoolActivator : public engine::StateMachineBehaviour {
  public:
    std::string OnStateEnterSetBool;
    bool isStateEnterSetBool = false;
    std::string OnStateExitSetBool;
    bool isStateExitSetBool = false;

    void Load(const nlohmann::json& fields) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Sets a trigger of its state machine on entry and on exit (an empty name sets nothing).
class TriggerActivator : public engine::StateMachineBehaviour {
  public:
    std::string OnStateEnterSetTrigger;
    std::string OnStateExitSetTrigger;

    void Load(const nlohmann::json& fields) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Entering the state hides the page's background (E_HidePageBackgound).
class HidePageAnimEvent : public engine::StateMachineBehaviour {
  public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Dispatches the EventGlobal value with exactly this name; a name that is none is logged and
// nothing is dispatched.
void DispatchEventNamed(std::string_view name);

} // namespace app
