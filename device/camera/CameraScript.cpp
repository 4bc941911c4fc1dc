/*
 * Plays timed camera events from a JSON text onto a CameraService. Parse turns the entries of type
 * "camera" into events sorted by time, and one faulty entry rejects the whole script. Feed, called
 * repeatedly with the current time, performs an event's one-time actions when it starts, then
 * moves its number settings from the values found at that moment to their targets. Row f of
 * NumberFields belongs to from[f] and to[f] of an event, so both functions walk the same table.
 */
#include "device/camera/CameraScript.hpp"

#include "device/camera/CameraService.hpp"
#include "engine/base/JsonText.hpp"
#include "engine/base/PlatformLog.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace device {

namespace {

// Ties a JSON key to the control it sets and the accepted range, limits included. Rows may share a
// key: "offset" has one row for x and one for y.
struct NumberField {
    std::string_view key;
    int element; // -1 for a plain number, else the index in an array
    float SyntheticControls::*member;
    double min, max;
};

// NOTE: blur, streak and noise size the work (and the buffers) of every frame; a few frame
// widths is more than any real camera shows.
constexpr double Any = 1e6;
// The array size must match the number of rows. A slot left over would hold a null member pointer,
// which Feed would follow when it records the starting values.
constexpr std::array<NumberField, 15> NumberFields{{
    {"distance", -1, &SyntheticControls::distance, -Any, Any},
    {"offset", 0, &SyntheticControls::offsetX, -Any, Any},
    {"offset", 1, &SyntheticControls::offsetY, -Any, Any},
    {"rotation", -1, &SyntheticControls::rotation, -Any, Any},
    {"tilt", -1, &SyntheticControls::tilt, -Any, Any},
    {"turn", -1, &SyntheticControls::turn, -Any, Any},
    {"blur", -1, &SyntheticControls::blur, 0, 50},
    {"motionBlur", -1, &SyntheticControls::motionBlur, 0, 400},
    {"motionAngle", -1, &SyntheticControls::motionAngle, -Any, Any},
    {"noise", -1, &SyntheticControls::noise, 0, 255},
    {"light", -1, &SyntheticControls::light, 0, 100},
    {"cover", -1, &SyntheticControls::cover, 0, 1},
    {"sway", -1, &SyntheticControls::sway, -Any, Any},
    {"bend", -1, &SyntheticControls::bend, -50, 50},
    {"bendFrom", -1, &SyntheticControls::bendFrom, -0.5, 0.5},
}};

// Shortens a limit for error messages: 50 is printed as "50.000000", loses its zeros, then the
// dot, and ends as "50". The dot stops the trimming, so 400 keeps its own zeros.
std::string Range(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.ends_with('.')) {
        s.pop_back();
    }
    return s;
}

// Keys that Parse reads by hand. A new one must be added here too, or events using it are refused
// as having an unknown field.
constexpr std::array<std::string_view, 7> OtherKeys{"at",   "type", "over", "source",
                                                    "page", "book", "torch"};

bool Known(const std::string& key) {
    return std::find(OtherKeys.begin(), OtherKeys.end(), key) != OtherKeys.end() ||
           std::any_of(NumberFields.begin(), NumberFields.end(),
                       [&](const NumberField& f) { return f.key == key; });
}

} // namespace

engine::Result<CameraScript> CameraScript::Parse(std::string_view text) {
    using nlohmann::json;
    auto parsed = engine::ParseJson(text, "camera script");
    if (!parsed) {
        return engine::Error{parsed.ErrorText()};
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        return engine::Error{"camera script: not a JSON object"};
    }
    CameraScript script;
    auto events = doc.find("events");
    // No "events" gives an empty script, which counts as finished from the start.
    if (events == doc.end()) {
        return script;
    }
    if (!events->is_array()) {
        return engine::Error{"camera script: \"events\" is not a list"};
    }
    for (size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        std::string where = "camera script event " + std::to_string(i);
        // NOTE: events of other types are the input script's to judge.
        auto type = e.is_object() ? e.find("type") : e.end();
        if (!e.is_object() || type == e.end() || !type->is_string() || *type != "camera") {
            continue;
        }
        // A const json object may be indexed only with a key it has, so contains is asked first
        // here and below.
        if (!e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0 ||
            e["at"].get<double>() > Any) {
            return engine::Error{where + ": \"at\" must be a time in seconds"};
        }
        Event ev;
        ev.at = e["at"].get<double>();
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!Known(it.key())) {
                return engine::Error{where + ": unknown field \"" + it.key() + "\""};
            }
        }
        if (e.contains("over")) {
            if (!e["over"].is_number() || e["over"].get<double>() < 0) {
                return engine::Error{where + ": \"over\" must be seconds"};
            }
            ev.over = e["over"].get<double>();
        }
        if (e.contains("source")) {
            if (!e["source"].is_string()) {
                return engine::Error{where + ": \"source\" must be text"};
            }
            ev.source = e["source"].get<std::string>();
        }
        // A name is kept as text, since it can be looked up only in the camera that is open when
        // the event starts.
        if (e.contains("page")) {
            if (e["page"].is_number_integer()) {
                ev.pageIndex = e["page"].get<int>();
            } else if (e["page"].is_string()) {
                ev.pageName = e["page"].get<std::string>();
            } else {
                return engine::Error{where + ": \"page\" must be a number or a name"};
            }
        }
        for (auto [key, slot] : {std::pair{"book", &ev.book}, std::pair{"torch", &ev.torch}}) {
            if (e.contains(key)) {
                if (!e[key].is_boolean()) {
                    return engine::Error{where + ": \"" + key + "\" must be true or false"};
                }
                *slot = e[key].get<bool>();
            }
        }
        for (size_t f = 0; f < NumberFields.size(); ++f) {
            const NumberField& field = NumberFields[f];
            auto v = e.find(std::string(field.key));
            if (v == e.end()) {
                continue;
            }
            const json* number = &*v;
            // For "offset": [3, 4] the first row takes 3 and the second 4; each checks the array's
            // shape before indexing it.
            if (field.element >= 0) {
                if (!v->is_array() || v->size() != 2) {
                    return engine::Error{where + ": \"" + std::string(field.key) +
                                         "\" must be [x, y]"};
                }
                number = &(*v)[static_cast<size_t>(field.element)];
            }
            if (!number->is_number()) {
                return engine::Error{where + ": \"" + std::string(field.key) +
                                     "\" must be a number"};
            }
            if (double d = number->get<double>(); !(d >= field.min && d <= field.max)) {
                return engine::Error{where + ": \"" + std::string(field.key) + "\" must be from " +
                                     Range(field.min) + " to " + Range(field.max)};
            }
            // Set only for keys the event names; the other slots stay empty, and Feed leaves those
            // controls alone.
            ev.to[f] = number->get<float>();
        }
        script.events_.push_back(std::move(ev));
    }
    // Stable, so events with the same time keep their written order. Feed runs front to back, and
    // of two immediate events setting the same control the later one wins.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return script;
}

// Expects time to move forward between calls. Events may overlap; where two blend the same
// control, the one further down the list writes last.
void CameraScript::Feed(CameraService& camera, double time) {
    for (Event& ev : events_) {
        if (ev.done || ev.at > time) {
            continue;
        }
        // NOTE: controls wait for a camera to apply to; an event that opens one goes first.
        if (!ev.started && !ev.source && !camera.IsOpen()) {
            continue;
        }
        if (!ev.started) {
            // Marked before anything is tried, so a failed open or torch switch is logged once and
            // not repeated on every call.
            ev.started = true;
            // The source comes first so that the torch, the page and the starting values below
            // concern the newly opened camera.
            if (ev.source) {
                if (engine::Status s = camera.Open(*ev.source); !s) {
                    engine::PlatformLog::Warn("camera script: " + s.ErrorText());
                }
            }
            if (ev.torch) {
                if (engine::Status s = camera.SetTorch(*ev.torch); !s) {
                    engine::PlatformLog::Warn("camera script: " + s.ErrorText());
                }
            }
            if (SyntheticCamera* synthetic = camera.Synthetic()) {
                SyntheticControls& c = synthetic->Controls();
                if (ev.book) {
                    c.bookVisible = *ev.book;
                }
                if (ev.pageIndex) {
                    c.page = *ev.pageIndex;
                }
                if (ev.pageName) {
                    c.page = synthetic->PageIndex(*ev.pageName);
                    if (c.page < 0) {
                        engine::PlatformLog::Warn("camera script: no page " + *ev.pageName);
                    }
                }
                // Taken once, at the start. Reading them anew on each call would blend from the
                // event's own output and bend the even movement.
                for (size_t f = 0; f < NumberFields.size(); ++f) {
                    ev.from[f] = c.*NumberFields[f].member;
                }
            }
        }
        SyntheticCamera* synthetic = camera.Synthetic();
        // With at 2 and over 4, time 3 gives 0.25, so a light going from 1 to 5 stands at 2. An
        // event that waited for a camera until time 5 begins at 0.75, as its clock still counts
        // from at. Zero over means the targets apply at once, without a division by zero.
        double t = ev.over > 0 ? std::min(1.0, (time - ev.at) / ev.over) : 1.0;
        if (synthetic) {
            SyntheticControls& c = synthetic->Controls();
            for (size_t f = 0; f < NumberFields.size(); ++f) {
                if (ev.to[f]) {
                    c.*NumberFields[f].member =
                        ev.from[f] + (*ev.to[f] - ev.from[f]) * static_cast<float>(t);
                }
            }
        }
        // Decided after the write, so the targets are applied before the event drops out. It
        // depends on time alone, so events also complete with a camera that is not synthetic.
        ev.done = t >= 1.0;
    }
}

// Stays false while an event lies ahead, is still blending or waits for a camera to open.
bool CameraScript::Finished() const {
    return std::all_of(events_.begin(), events_.end(), [](const Event& e) { return e.done; });
}

} // namespace device
