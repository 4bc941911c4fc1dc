#pragma once
// Code attached to a state of an animation state machine: hooks when the state is entered,
// on every frame it runs, and when it is left, and when the machine is disabled (every state's
// behaviours, after the current state's exit). The machine owns them: being destroyed is the
// destructor. Types register by name; a controller's state names them and gives their fields as
// JSON, read by Load.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;

struct AnimatorStateInfo {
    const std::string* name = nullptr;
    float normalizedTime = 0; // integer part counts the loops of a looping state
    float length = 0;
    bool loop = false;
    bool IsName(std::string_view n) const { return name && *name == n; }
};

class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;
    virtual void Load(const nlohmann::json& fields) { (void)fields; }
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator, (void)state;
    }
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator, (void)state;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state) {
        (void)animator, (void)state;
    }
    virtual void OnDisable(Animator& animator) { (void)animator; }

    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    static bool Register(std::string name, Factory factory);
    template <typename T> static bool Register(std::string name) {
        return Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
};

} // namespace engine
