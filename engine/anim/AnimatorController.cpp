/*
 * Turns JSON into an immutable controller that animators can share. ParseText reads the text,
 * Parse turns type exceptions into errors, and ParseObject builds parameters, then states, then
 * transitions, in that order because transitions refer to the other two by index. The result is
 * checked so that Animator can index states, parameters and key values directly. The asset loader
 * and the field decoder both end in this parser, and the first error stops it with the place
 * named.
 */
#include "engine/anim/AnimatorController.hpp"

#include "engine/anim/AnimProperties.hpp"
#include "engine/anim/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/JsonText.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

// Matches the exact spelling, case included; a value that is not a string is reported as unknown
// too.
template <typename E, size_t N>
Result<E> ByName(const std::array<std::pair<const char*, E>, N>& names, const nlohmann::json& j,
                 std::string_view what) {
    if (j.is_string()) {
        for (auto [n, v] : names) {
            if (j.get<std::string>() == n) {
                return v;
            }
        }
    }
    return Error{"unknown " + std::string(what) + " " + j.dump()};
}

constexpr std::array ParamTypes{
    std::pair{"Trigger", AnimParamType::Trigger}, std::pair{"Bool", AnimParamType::Bool},
    std::pair{"Int", AnimParamType::Int}, std::pair{"Float", AnimParamType::Float}};
constexpr std::array Modes{
    std::pair{"If", ConditionMode::If},           std::pair{"IfNot", ConditionMode::IfNot},
    std::pair{"Equals", ConditionMode::Equals},   std::pair{"NotEqual", ConditionMode::NotEqual},
    std::pair{"Greater", ConditionMode::Greater}, std::pair{"Less", ConditionMode::Less}};

// A missing key or a value of another type gives the fallback without an error, unlike value(),
// which throws on a wrong type.
float Number(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// The property must be registered before the controller is parsed, since its dims decide how many
// values each key has.
Result<AnimCurve> ParseCurve(const nlohmann::json& j) {
    AnimCurve c;
    c.path = Text(j, "path");
    c.type = Text(j, "type");
    c.property = Text(j, "property");
    const AnimProperty* prop = AnimProperties::Find(c.type, c.property);
    if (!prop) {
        return Error{"unknown property \"" + c.type + (c.type.empty() ? "" : ".") + c.property +
                     "\""};
    }
    c.dims = prop->dims;
    // An object is either active or not, so its keys are held and not blended.
    c.step = c.type.empty() && c.property == "active";
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
        return Error{"curve of \"" + c.property + "\" has no keys"};
    }
    for (const auto& key : j["keys"]) {
        // A key is its time followed by its values: position, with 3 dims, takes four numbers such
        // as [0.5, 1, 2, 3].
        if (!key.is_array() || key.size() != static_cast<size_t>(c.dims) + 1) {
            return Error{"a key of \"" + c.property + "\" needs a time and " +
                         std::to_string(c.dims) + " values"};
        }
        for (size_t i = 0; i < key.size(); ++i) {
            if (!key[i].is_number()) {
                return Error{"a key of \"" + c.property + "\" is not numbers"};
            }
        }
        // Equal times are accepted and make a jump, but a step back in time would break the binary
        // search in Sample.
        if (!c.times.empty() && key[0].get<float>() < c.times.back()) {
            return Error{"keys of \"" + c.property + "\" are not in time order"};
        }
        c.times.push_back(key[0].get<float>());
        // Values are stored flat, so component d of key k is at k * dims + d, as Sample reads it.
        for (int i = 1; i <= c.dims; ++i) {
            c.values.push_back(key[i].get<float>());
        }
    }
    return c;
}

Result<AnimEvent> ParseEvent(const nlohmann::json& j) {
    AnimEvent e;
    e.time = Number(j, "time", 0);
    e.function = Text(j, "function");
    if (e.function.empty()) {
        return Error{"an event names no function"};
    }
    // The first fitting key wins in the order int, float, string. An "int" holding 2.5 is passed
    // over, while a "float" holding 3 is accepted; with none of them, arg keeps its default.
    if (j.contains("int") && j["int"].is_number_integer()) {
        e.arg = j["int"].get<int>();
    } else if (j.contains("float") && j["float"].is_number()) {
        e.arg = j["float"].get<float>();
    } else if (j.contains("string") && j["string"].is_string()) {
        e.arg = j["string"].get<std::string>();
    }
    return e;
}

} // namespace

// Controllers as assets: "Animations/Chest" is assets/Resources/Animations/Chest.json.
void anim::RegisterAnimatorController() {
    Assets::RegisterLoader<AnimatorController>(
        {".json"},
        [](const std::filesystem::path& file) -> Result<std::shared_ptr<AnimatorController>> {
            auto text = ReadOutsideFile(file, FileKinds::Text);
            if (!text) {
                return Error{text.ErrorText()};
            }
            auto parsed = AnimatorController::ParseText(*text);
            if (!parsed) {
                return Error{file.string() + ": " + parsed.ErrorText()};
            }
            // Loaders return a pointer to non-const. The cast is valid because ParseObject creates
            // the object non-const, and Decode makes it const again for its users.
            return std::const_pointer_cast<AnimatorController>(parsed.Value());
        });
}

// The first match wins, so a later state with the same name cannot be reached by name.
int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::ParamIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Result<std::shared_ptr<const AnimatorController>>
AnimatorController::Parse(const nlohmann::json& j) {
    // NOTE: the readers below take defaults with value(), which throws on a value of another
    // type; that stops here as an error like any other.
    try {
        return ParseObject(j);
    } catch (const nlohmann::json::exception& e) {
        return Error{std::string("animator controller: a value of the wrong type (") + e.what() +
                     ")"};
    }
}

Result<std::shared_ptr<const AnimatorController>>
AnimatorController::ParseObject(const nlohmann::json& j) {
    if (!j.is_object()) {
        return Error{"an animator controller is a JSON object"};
    }
    auto out = std::make_shared<AnimatorController>();
    for (const auto& p : j.value("parameters", nlohmann::json::array())) {
        // A parameter without a type is a trigger.
        auto type = ByName(ParamTypes, p.value("type", nlohmann::json("Trigger")), "type");
        if (!type) {
            return Error{"parameter \"" + Text(p, "name") + "\": " + type.ErrorText()};
        }
        float def = 0;
        if (p.contains("default")) {
            // Every parameter is kept as a float, so true becomes 1 and false 0.
            def = p["default"].is_boolean() ? (p["default"].get<bool>() ? 1.0f : 0.0f)
                                            : Number(p, "default", 0);
        }
        out->parameters.push_back({Text(p, "name"), *type, def});
    }
    const auto states = j.value("states", nlohmann::json::array());
    // An animator always needs a default state to start in, so an empty list is refused.
    if (states.empty()) {
        return Error{"an animator controller needs a state"};
    }
    for (const auto& s : states) {
        AnimState st;
        st.name = Text(s, "name");
        st.speed = Number(s, "speed", 1);
        st.loop = s.value("loop", false);
        if (s.contains("clip")) {
            const auto& clip = s["clip"];
            // Kept above zero because the animator divides by the length and takes remainders with
            // it.
            st.length = std::max(Number(clip, "length", 1), 1e-4f);
            for (const auto& c : clip.value("curves", nlohmann::json::array())) {
                auto curve = ParseCurve(c);
                if (!curve) {
                    return Error{"state \"" + st.name + "\": " + curve.ErrorText()};
                }
                st.curves.push_back(std::move(*curve));
            }
            for (const auto& e : clip.value("events", nlohmann::json::array())) {
                auto ev = ParseEvent(e);
                if (!ev) {
                    return Error{"state \"" + st.name + "\": " + ev.ErrorText()};
                }
                st.events.push_back(std::move(*ev));
            }
            // Events at the same time keep their order in the file, which is the order FireEvents
            // calls them in.
            std::stable_sort(
                st.events.begin(), st.events.end(),
                [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
        for (const auto& b : s.value("behaviours", nlohmann::json::array())) {
            auto fields = b.value("fields", nlohmann::json::object());
            // The type name is not checked here; an unknown one only brings a warning when an
            // animator binds the controller. The fields are held by shared pointer and read by
            // each animator's own behaviour.
            st.behaviours.push_back(
                {Text(b, "type"), std::make_shared<const nlohmann::json>(std::move(fields))});
        }
        out->states.push_back(std::move(st));
    }
    auto parseTransitions = [&](const nlohmann::json& list,
                                std::vector<AnimTransition>& into) -> Status {
        for (const auto& t : list) {
            AnimTransition tr;
            // Names become indices here, which is why all states are read first: a transition may
            // lead to a state further down the file.
            tr.to = out->StateIndex(Text(t, "to"));
            if (tr.to < 0) {
                return Error{"transition to unknown state \"" + Text(t, "to") + "\""};
            }
            // The presence of the key switches exit time on; a value that is not a number then
            // counts as 1, the end of the first pass.
            tr.hasExitTime = t.contains("exitTime");
            tr.exitTime = Number(t, "exitTime", 1);
            tr.offset = Number(t, "offset", 0);
            for (const auto& c : t.value("conditions", nlohmann::json::array())) {
                AnimCondition cond;
                cond.param = out->ParamIndex(Text(c, "param"));
                if (cond.param < 0) {
                    return Error{"condition on unknown parameter \"" + Text(c, "param") + "\""};
                }
                // A condition without a mode is If, which holds for any value other than zero, as
                // a set trigger has.
                auto mode = ByName(Modes, c.value("mode", nlohmann::json("If")), "mode");
                if (!mode) {
                    return Error{mode.ErrorText()};
                }
                cond.mode = *mode;
                cond.threshold = Number(c, "value", 0);
                tr.conditions.push_back(cond);
            }
            // Such a transition would be taken on the first step after entering, so the state
            // would never last.
            if (!tr.hasExitTime && tr.conditions.empty()) {
                return Error{"a transition needs a condition or an exit time"};
            }
            into.push_back(std::move(tr));
        }
        return {};
    };
    // The JSON states and the parsed ones share indices, since the loop above pushes one for each
    // entry or returns an error.
    for (size_t i = 0; i < states.size(); ++i) {
        Status st = parseTransitions(states[i].value("transitions", nlohmann::json::array()),
                                     out->states[i].transitions);
        if (!st) {
            return Error{"state \"" + out->states[i].name + "\": " + st.ErrorText()};
        }
    }
    if (Status st = parseTransitions(j.value("anyState", nlohmann::json::array()), out->anyState);
        !st) {
        return Error{"any state: " + st.ErrorText()};
    }
    if (j.contains("defaultState")) {
        out->defaultState = out->StateIndex(Text(j, "defaultState"));
        // An unknown name must stop here, because the animator uses this index without a check.
        if (out->defaultState < 0) {
            return Error{"unknown default state \"" + Text(j, "defaultState") + "\""};
        }
    }
    return std::shared_ptr<const AnimatorController>(std::move(out));
}

Result<std::shared_ptr<const AnimatorController>>
AnimatorController::ParseText(std::string_view text) {
    auto j = ParseJson(text, "animator controller");
    if (!j) {
        return Error{j.ErrorText()};
    }
    return Parse(*j);
}

// Takes three forms: null for no controller, a string for an asset path, and anything else as a
// controller written in place, whose errors come out when the field is decoded.
Result<Producer<AnimatorControllerRef>>
FieldCodec<AnimatorControllerRef, void>::Decode(const nlohmann::json& j, DecodeContext& ctx) {
    if (j.is_null()) {
        return Constant(AnimatorControllerRef{});
    }
    if (j.is_string()) {
        auto asset = ctx.Asset(typeid(AnimatorController), j.get<std::string>());
        if (!asset) {
            return Error{asset.ErrorText()};
        }
        // The asset comes back without its type; the cast is right because it was asked for as an
        // AnimatorController.
        return Constant(AnimatorControllerRef(
            std::static_pointer_cast<const AnimatorController>(asset.Value())));
    }
    auto parsed = AnimatorController::Parse(j);
    if (!parsed) {
        return Error{parsed.ErrorText()};
    }
    return Constant(std::move(parsed.Value()));
}

} // namespace engine
