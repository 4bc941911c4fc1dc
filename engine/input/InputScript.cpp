#include "engine/input/InputScript.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

Result<Vec2> ReadPos(const json& e, const char* key) {
    if (!e.contains(key) || !e[key].is_array() || e[key].size() != 2 || !e[key][0].is_number() ||
        !e[key][1].is_number()) {
        return Error{std::string("\"") + key + "\" must be [x, y]"};
    }
    return Vec2{e[key][0].get<float>(), e[key][1].get<float>()};
}

float ReadFloat(const json& e, const char* key, float fallback) {
    return e.contains(key) && e[key].is_number() ? e[key].get<float>() : fallback;
}

Result<KeyCode> ReadKey(const json& e) {
    if (!e.contains("key") || !e["key"].is_string()) {
        return Error{"\"key\" must be a key name"};
    }
    KeyCode k = KeyByName(e["key"].get<std::string>());
    if (k == KeyCode::None) {
        return Error{"unknown key \"" + e["key"].get<std::string>() + "\""};
    }
    return k;
}

Result<TouchPhase> ReadPhase(const json& e) {
    if (e.contains("phase") && e["phase"].is_string()) {
        for (auto [n, v] : EnumNames(static_cast<TouchPhase*>(nullptr))) {
            if (e["phase"].get<std::string>() == n) {
                return v;
            }
        }
    }
    return Error{"\"phase\" must be Began, Moved, Stationary, Ended or Canceled"};
}

} // namespace

Result<InputScript> InputScript::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return Error{"cannot read input script " + path};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = Parse(ss.str());
    if (!parsed) {
        return Error{path + ": " + parsed.ErrorText()};
    }
    return parsed;
}

Result<InputScript> InputScript::Parse(std::string_view text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("events") ||
        !doc["events"].is_array()) {
        return Error{"an input script is {\"events\": [...]}"};
    }
    InputScript script;
    int group = 0;
    for (const json& e : doc["events"]) {
        std::string where = "events[" + std::to_string(group) + "]: ";
        if (!e.is_object() || !e.contains("type") || !e["type"].is_string() || !e.contains("at") ||
            !e["at"].is_number()) {
            return Error{where + "needs \"at\" (seconds) and \"type\""};
        }
        double at = e["at"].get<double>();
        std::string type = e["type"].get<std::string>();
        int button =
            e.contains("button") && e["button"].is_number_integer() ? e["button"].get<int>() : 0;
        int id = e.contains("id") && e["id"].is_number_integer() ? e["id"].get<int>() : 0;
        auto add = [&](double t, Kind kind, int a, int b, Vec3 v, bool newFrame) {
            script.steps_.push_back({t, kind, a, b, v, {}, group, newFrame, false});
        };
        auto needPos = [&](const char* key) -> Result<Vec2> {
            auto p = ReadPos(e, key);
            if (!p) {
                return Error{where + p.ErrorText()};
            }
            return p;
        };
        if (type == "click" || type == "mouseMove" || type == "mouseDown" || type == "mouseUp") {
            Vec2 p{};
            if (type == "click" || type == "mouseMove" || e.contains("pos")) {
                auto pos = needPos("pos");
                if (!pos) {
                    return Error{pos.ErrorText()};
                }
                p = *pos;
                add(at, Kind::MouseMove, 0, 0, {p.x, p.y, 0}, false);
            }
            if (type != "mouseMove") {
                bool down = type != "mouseUp";
                add(at, Kind::MouseButton, button, down ? 1 : 0, {}, false);
                if (type == "click") {
                    add(at + ReadFloat(e, "duration", 0), Kind::MouseButton, button, 0, {}, true);
                }
            }
        } else if (type == "tap" || type == "touch") {
            auto pos = needPos("pos");
            if (!pos) {
                return Error{pos.ErrorText()};
            }
            Vec3 v{pos->x, pos->y, 0};
            if (type == "tap") {
                add(at, Kind::Touch, id, static_cast<int>(TouchPhase::Began), v, false);
                add(at + ReadFloat(e, "duration", 0), Kind::Touch, id,
                    static_cast<int>(TouchPhase::Ended), v, true);
            } else {
                auto phase = ReadPhase(e);
                if (!phase) {
                    return Error{where + phase.ErrorText()};
                }
                add(at, Kind::Touch, id, static_cast<int>(*phase), v, false);
            }
        } else if (type == "drag") {
            auto from = needPos("from");
            auto to = needPos("to");
            if (!from || !to) {
                return Error{from ? to.ErrorText() : from.ErrorText()};
            }
            bool touch = e.contains("touch") && e["touch"].is_boolean() && e["touch"].get<bool>();
            float duration = std::max(0.0f, ReadFloat(e, "duration", 0.3f));
            constexpr int Moves = 10;
            for (int i = 0; i <= Moves; ++i) {
                float f = static_cast<float>(i) / Moves;
                Vec2 p = *from + (*to - *from) * f;
                double t = at + duration * f;
                Vec3 v{p.x, p.y, 0};
                bool later = i > 0;
                if (touch) {
                    TouchPhase ph = i == 0 ? TouchPhase::Began : TouchPhase::Moved;
                    add(t, Kind::Touch, id, static_cast<int>(ph), v, later);
                } else {
                    add(t, Kind::MouseMove, 0, 0, v, later);
                    if (i == 0) {
                        add(t, Kind::MouseButton, button, 1, {}, false);
                    }
                }
            }
            Vec3 end{to->x, to->y, 0};
            if (touch) {
                add(at + duration, Kind::Touch, id, static_cast<int>(TouchPhase::Ended), end, true);
            } else {
                add(at + duration, Kind::MouseButton, button, 0, {}, true);
            }
        } else if (type == "key" || type == "keyDown" || type == "keyUp") {
            auto key = ReadKey(e);
            if (!key) {
                return Error{where + key.ErrorText()};
            }
            int k = static_cast<int>(*key);
            if (type != "keyUp") {
                add(at, Kind::Key, k, 1, {}, false);
            }
            if (type != "keyDown") {
                add(at + ReadFloat(e, "duration", 0), Kind::Key, k, 0, {}, type == "key");
            }
        } else if (type == "text") {
            if (!e.contains("text") || !e["text"].is_string()) {
                return Error{where + "\"text\" must be a string"};
            }
            add(at, Kind::Text, 0, 0, {}, false);
            script.steps_.back().text = e["text"].get<std::string>();
        } else if (type == "scroll") {
            add(at, Kind::Scroll, 0, 0, {ReadFloat(e, "delta", 0), 0, 0}, false);
        } else if (type == "acceleration") {
            const json& v = e.contains("value") ? e["value"] : json();
            if (!v.is_array() || v.size() != 3) {
                return Error{where + "\"value\" must be [x, y, z]"};
            }
            add(at, Kind::Acceleration, 0, 0,
                {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}, false);
        }
        ++group;
    }
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return script;
}

void InputScript::Feed(Input& input, double time) {
    fedGroups_.clear();
    heldGroups_.clear();
    for (size_t i = next_; i < steps_.size() && steps_[i].at <= time + 1e-9; ++i) {
        Step& s = steps_[i];
        if (s.done) {
            continue;
        }
        auto has = [](const std::vector<int>& v, int g) {
            return std::find(v.begin(), v.end(), g) != v.end();
        };
        // NOTE: a step waits for the next frame after its group's previous step; the group's
        // later steps wait behind it, other groups go on.
        if (has(heldGroups_, s.group) || (s.newFrame && has(fedGroups_, s.group))) {
            heldGroups_.push_back(s.group);
            continue;
        }
        Apply(input, s);
        s.done = true;
        fedGroups_.push_back(s.group);
    }
    while (next_ < steps_.size() && steps_[next_].done) {
        ++next_;
    }
}

void InputScript::Apply(Input& input, const Step& s) {
    switch (s.kind) {
    case Kind::Touch:
        input.InjectTouch(s.a, static_cast<TouchPhase>(s.b), {s.v.x, s.v.y});
        break;
    case Kind::MouseMove:
        input.InjectMouseMove({s.v.x, s.v.y});
        break;
    case Kind::MouseButton:
        input.InjectMouseButton(s.a, s.b != 0);
        break;
    case Kind::Key:
        input.InjectKey(static_cast<KeyCode>(s.a), s.b != 0);
        break;
    case Kind::Text:
        input.InjectText(s.text);
        break;
    case Kind::Scroll:
        input.InjectScroll(s.v.x);
        break;
    case Kind::Acceleration:
        input.SetAcceleration(s.v);
        break;
    }
}

} // namespace engine
