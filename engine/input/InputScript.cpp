/*
 * Compiles a JSON list of timed events into small steps and plays them into an Input as time
 * passes. Parse expands each event into one or more steps that share a group number, then sorts
 * them all by time; Load does the same from a file. On each call Feed passes on the steps that are
 * due, through Apply and the Inject methods. Steps marked newFrame wait for a later call than the
 * group's previous step, which keeps a press apart from its release however short the duration or
 * long the frame.
 */
#include "engine/input/InputScript.hpp"

#include "engine/base/JsonText.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {
namespace {

using nlohmann::json;

// NOTE: a double beyond float's range does not convert; such a value is no position or time.
bool FitsFloat(const json& v) {
    // The type is tested first because get<double>() throws on a value that is not a number.
    return v.is_number() && std::abs(v.get<double>()) <= FLT_MAX;
}

Result<Vec2> ReadPos(const json& e, const char* key) {
    // The order of the tests matters: reading a missing key from a const json object is undefined,
    // so contains() has to come first.
    if (!e.contains(key) || !e[key].is_array() || e[key].size() != 2 || !FitsFloat(e[key][0]) ||
        !FitsFloat(e[key][1])) {
        return Error{std::string("\"") + key + "\" must be [x, y]"};
    }
    return Vec2{e[key][0].get<float>(), e[key][1].get<float>()};
}

// A value of the wrong type or out of range gives the fallback too, not an error.
float ReadFloat(const json& e, const char* key, float fallback) {
    return e.contains(key) && FitsFloat(e[key]) ? e[key].get<float>() : fallback;
}

// Finger and button numbers index small tables in Input.
constexpr int MaxFinger = 31;

Result<KeyCode> ReadKey(const json& e) {
    if (!e.contains("key") || !e["key"].is_string()) {
        return Error{"\"key\" must be a key name"};
    }
    KeyCode k = KeyByName(e["key"].get<std::string>());
    // The name "None" is refused along with unknown names, since both come back as KeyCode::None.
    if (k == KeyCode::None) {
        return Error{"unknown key \"" + e["key"].get<std::string>() + "\""};
    }
    return k;
}

Result<TouchPhase> ReadPhase(const json& e) {
    if (e.contains("phase") && e["phase"].is_string()) {
        // The null pointer is never read; its type merely selects the EnumNames overload for
        // TouchPhase. Names must match in exact case.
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
    auto text = ReadOutsideFile(path, FileKinds::Script);
    if (!text) {
        return Error{"cannot read input script " + text.ErrorText()};
    }
    auto parsed = Parse(*text);
    if (!parsed) {
        return Error{path + ": " + parsed.ErrorText()};
    }
    return parsed;
}

// Stops at the first bad event and returns its error, so a caller never gets a partly filled
// script.
Result<InputScript> InputScript::Parse(std::string_view text) {
    auto parsed = ParseJson(text, "input script");
    if (!parsed) {
        return Error{parsed.ErrorText()};
    }
    const json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        return Error{"an input script is {\"events\": [...]}"};
    }
    InputScript script;
    // Counts events, not steps, and doubles as the index shown in error messages.
    int group = 0;
    for (const json& e : doc["events"]) {
        std::string index = "events[" + std::to_string(group) + "]";
        std::string where = index + ": ";
        if (!e.is_object() || !e.contains("type") || !e.contains("at")) {
            return Error{where + "needs \"at\" (seconds) and \"type\""};
        }
        if (!e["type"].is_string()) {
            return Error{index + ".type: expected a string"};
        }
        if (!FitsFloat(e["at"]) || e["at"].get<double>() < 0) {
            return Error{index + ".at: expected a time in seconds"};
        }
        double at = e["at"].get<double>();
        std::string type = e["type"].get<std::string>();
        int ids[2] = {0, 0};
        const char* idKeys[2] = {"button", "id"};
        // Runs parallel to idKeys. Both fields are checked on every event that has them, even when
        // its type makes no use of them.
        const int idMax[2] = {Input::MouseButtons - 1, MaxFinger};
        for (int k = 0; k < 2; ++k) {
            if (!e.contains(idKeys[k])) {
                continue;
            }
            const json& v = e[idKeys[k]];
            // Compared as 64-bit before narrowing, since 4294967296 cut down to an int could pass
            // as 0.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > idMax[k]) {
                return Error{index + "." + idKeys[k] + ": expected a number from 0 to " +
                             std::to_string(idMax[k])};
            }
            ids[k] = v.get<int>();
        }
        int button = ids[0];
        int id = ids[1];
        // Reads the group counter by reference, so each step gets the number of the event being
        // parsed.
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
            // For "mouseDown" and "mouseUp" the position is optional; without it the button acts
            // wherever the mouse already is. When given, the move is added before the button so
            // that the press lands on the new spot.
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
                    // With the default duration of 0 the release has the same time as the press,
                    // and only newFrame moves it to the next frame.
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
                // Without newFrame both ends could reach Input in one frame, where Ended
                // overwrites Began and the start is never seen.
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
            // A negative duration counts as 0, so the points of a drag can't run backwards in
            // time.
            float duration = std::max(0.0f, ReadFloat(e, "duration", 0.3f));
            constexpr int Moves = 10;
            // Makes 11 points, both ends included. A drag from x 100 to 400 at 3.0 s lasting 0.3 s
            // moves 30 pixels every 0.03 s; point 5 has f = 0.5, so x is 250 at 3.15 s.
            for (int i = 0; i <= Moves; ++i) {
                float f = static_cast<float>(i) / Moves;
                Vec2 p = *from + (*to - *from) * f;
                double t = at + duration * f;
                Vec3 v{p.x, p.y, 0};
                // Each point after the first needs a frame of its own, and so does the release, so
                // a drag takes at least 12 Feed calls even with a duration of 0.
                bool later = i > 0;
                if (touch) {
                    TouchPhase ph = i == 0 ? TouchPhase::Began : TouchPhase::Moved;
                    add(t, Kind::Touch, id, static_cast<int>(ph), v, later);
                } else {
                    add(t, Kind::MouseMove, 0, 0, v, later);
                    if (i == 0) {
                        // Pressed after the first move, so the button goes down at the start of
                        // the drag.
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
                // Only "key" has a press of its own to stay clear of; a lone "keyUp" may go out at
                // once.
                add(at + ReadFloat(e, "duration", 0), Kind::Key, k, 0, {}, type == "key");
            }
        } else if (type == "text") {
            if (!e.contains("text") || !e["text"].is_string()) {
                return Error{where + "\"text\" must be a string"};
            }
            add(at, Kind::Text, 0, 0, {}, false);
            // add() leaves the text empty, so it is filled in on the step just appended. This has
            // to happen before the sort moves the steps.
            script.steps_.back().text = e["text"].get<std::string>();
        } else if (type == "scroll") {
            add(at, Kind::Scroll, 0, 0, {ReadFloat(e, "delta", 0), 0, 0}, false);
        } else if (type == "acceleration") {
            // A missing "value" becomes a null json, which fails the array test below and gives
            // the same error as a malformed one.
            const json& v = e.contains("value") ? e["value"] : json();
            if (!v.is_array() || v.size() != 3 ||
                !std::all_of(v.begin(), v.end(), [](const json& x) { return FitsFloat(x); })) {
                return Error{index + ".value: expected [x, y, z], three numbers"};
            }
            add(at, Kind::Acceleration, 0, 0,
                {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}, false);
        }
        // An event of an unknown type arrives here without steps but still uses up a number, so
        // indices keep matching the script.
        ++group;
    }
    // The sort must be stable: steps with equal times keep the order in which they were added,
    // such as move, press, release for a click.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    // Zero means not yet, because Feed raises its counter to 1 before the first comparison.
    script.fedFrame_.assign(static_cast<size_t>(group), 0);
    script.heldFrame_.assign(static_cast<size_t>(group), 0);
    return script;
}

// Call with time that does not go back. For a click with no duration, the first due call passes on
// the move and the press and holds the release; the next call lets the release through, as
// fedFrame_ then names an older call.
void InputScript::Feed(Input& input, double time) {
    // NOTE: groups are marked with this call's number, not listed, so a frame costs one look
    // per due step however many share the instant.
    ++feeds_;
    // Steps are sorted, so the loop ends at the first one not yet due. The tiny margin absorbs
    // rounding in times that were added up.
    for (size_t i = next_; i < steps_.size() && steps_[i].at <= time + 1e-9; ++i) {
        Step& s = steps_[i];
        // A step can be done while an earlier one of another group is still held, so next_ has not
        // passed it yet.
        if (s.done) {
            continue;
        }
        auto g = static_cast<size_t>(s.group);
        // NOTE: a step waits for the next frame after its group's previous step; the group's
        // later steps wait behind it, other groups go on.
        if (heldFrame_[g] == feeds_ || (s.newFrame && fedFrame_[g] == feeds_)) {
            heldFrame_[g] = feeds_;
            continue;
        }
        Apply(input, s);
        s.done = true;
        fedFrame_[g] = feeds_;
    }
    // Stops at the first step still waiting, so held steps are looked at again and Finished()
    // turns true only when all are done.
    while (next_ < steps_.size() && steps_[next_].done) {
        ++next_;
    }
}

// Turns the plain integers stored by Parse back into phases, flags and keys. The events are only
// queued here; Input applies them after its sources have fed.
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
