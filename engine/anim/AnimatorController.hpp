#pragma once
// The data of an animation state machine, shared by every Animator that uses it: parameters,
// states with their clips, transitions and state behaviours. Read from template JSON, inline
// or by resource path:
//   {"parameters": [{"name": "Open", "type": "Trigger"}, {"name": "n", "type": "Int"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "loop": true, "speed": 1,
//                "clip": {"length": 1, "curves": [{"path": "Lid", "property": "rotation",
//                                                  "keys": [[0, 0,0,0], [1, 0,0,90]]}],
//                         "events": [{"time": 0.5, "function": "Knock", "int": 2}]},
//                "behaviours": [{"type": "Relay", "fields": {...}}],
//                "transitions": [{"to": "Open", "conditions": [{"param": "Open", "mode": "If"}]},
//                                {"to": "Rest", "exitTime": 1}]}],
//    "anyState": [ ...transitions... ]}
// Curve properties: "active", "position", "rotation" (Euler), "scale", "anchoredPosition", and
// any registered with AnimProperties ("type" names the component: {"type": "Image",
// "property": "color"}). "active" steps; the others interpolate linearly between keys.
#include "engine/base/Result.hpp"
#include "engine/scene/FieldCodec.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimParamType { Trigger, Bool, Int, Float };
enum class ConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Trigger;
    float defaultValue = 0;
};

struct AnimCondition {
    int param = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = -1;
    bool hasExitTime = false;
    float exitTime = 1; // normalised time of the source state
    float offset = 0;   // normalised time the destination state starts at
    std::vector<AnimCondition> conditions;
};

struct AnimCurve {
    std::string path; // child of the Animator's object, "" for the object itself
    std::string type; // component type of a registered property, "" for the built-ins
    std::string property;
    int dims = 1;
    bool step = false; // holds each key's value until the next (the active flag)
    std::vector<float> times;
    std::vector<float> values; // dims per key
};

struct AnimEvent {
    float time = 0;
    std::string function;
    MessageArg arg;
};

struct AnimBehaviourEntry {
    std::string type;
    std::shared_ptr<const nlohmann::json> fields; // never null; shared by the controller's copies
};

struct AnimState {
    std::string name;
    float length = 1;
    float speed = 1;
    bool loop = false;
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events; // by time
    std::vector<AnimBehaviourEntry> behaviours;
    std::vector<AnimTransition> transitions;
};

class AnimatorController {
  public:
    static Result<std::shared_ptr<const AnimatorController>> Parse(const nlohmann::json& j);
    static Result<std::shared_ptr<const AnimatorController>> ParseText(std::string_view text);

    std::vector<AnimParam> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int defaultState = 0;

    int StateIndex(std::string_view name) const;
    int ParamIndex(std::string_view name) const;

  private:
    // Parse without the guard: a value of the wrong type throws.
    static Result<std::shared_ptr<const AnimatorController>> ParseObject(const nlohmann::json& j);
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// An inline controller object, or a resource path loaded through the template's assets.
template <> struct FieldCodec<AnimatorControllerRef, void> {
    static Result<Producer<AnimatorControllerRef>> Decode(const nlohmann::json& j,
                                                          DecodeContext& ctx);
};

} // namespace engine
