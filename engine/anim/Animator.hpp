#pragma once
// An animation state machine on a scene object (layer 0 only): runs the states of its
// controller, animates the object and its children with the current state's clip, fires the
// clip's events (operations called by name on the object's components), follows transitions on
// its parameters and on exit time, and calls the state behaviours. Advanced by the Animators
// service in the Animate phase while enabled; enabling it again starts over at the default state.
#include "engine/anim/AnimProperties.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/StateMachineBehaviour.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/World.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Component {
  public:
    AnimatorControllerRef controller;
    float speed = 1;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // By index (ParamIndex), for per-frame callers.
    int ParamIndex(std::string_view name) const;
    void SetParam(int index, float value);

    // Switches to the state at once, at the given normalised time; false for an unknown state.
    bool Play(std::string_view state, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool IsInState(std::string_view state) const;
    const std::string* CurrentStateName() const;

    // One step of `dt` scaled seconds (the Animators service calls it).
    void Advance(float dt);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Binding {
        Ref<SceneObject> object;
        Ref<Component> component;
        const AnimProperty* property = nullptr;
    };
    // An event's operation on one component type, found by name once.
    struct EventMethod {
        const TypeInfo* type;
        const MethodInfo* method; // null: the type has no operation of that name
    };

    void Setup();
    void Enter(int state, float normalizedTime);
    void Exit();
    void ApplyCurves(const AnimState& state, float localTime);
    void FireEvents(const AnimState& state, float from, float to);
    const MethodInfo* EventMethodFor(const AnimEvent& event, std::vector<EventMethod>& known,
                                     const Component& component);
    bool TryTransitions(const std::vector<AnimTransition>& list, float normalized, bool anyState);
    bool ConditionsHold(const AnimTransition& t) const;
    AnimatorStateInfo Info() const;
    // In a state of the controller it was set up for (a new controller starts over).
    bool Running() const { return current_ >= 0 && setupFor_ == controller.get(); }

    const AnimatorController* setupFor_ = nullptr;
    std::vector<float> params_;
    std::vector<std::vector<Binding>> bindings_; // per state, per curve
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    // Per state, per event: the operation on each component type of the object seen so far.
    std::vector<std::vector<std::vector<EventMethod>>> eventMethods_;
    std::vector<float> scratch_;
    int current_ = -1;
    float time_ = 0; // seconds into the current state, unwrapped
};

// Runs every enabled Animator in the Animate phase, in the order they were enabled.
class Animators : public Service, public System {
  public:
    explicit Animators(World& world);
    ~Animators() override;
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void RunPhase(FramePhase phase) override;

  private:
    World& world_;
    std::vector<Ref<Animator>> list_;
    bool walking_ = false;
};

} // namespace engine
