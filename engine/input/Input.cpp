/*
 * Collects raw input events in a queue and turns them into the state that the game reads for one
 * frame. The Inject calls only append to the queue, whoever makes them. In the Input phase
 * RunPhase clears what lasted a single frame, lets the sources append their events, then applies
 * the whole batch in order of arrival. Held buttons, keys, live touches and the mouse position
 * carry over between frames, while down and up marks, deltas, scroll and text start afresh.
 * Lookups between key names and key codes live here too.
 */
#include "engine/input/Input.hpp"

#include <algorithm>

namespace engine {
namespace {

// Both limits are inclusive and compare a new touch with the end of the same finger's last one.
constexpr double DoubleTapSeconds = 0.5;
constexpr float DoubleTapPixels = 40;

struct NamedKey {
    std::string_view name;
    KeyCode key;
};

// Searched in both directions. The "None" entry gives KeyCode::None a printable name; looking it
// up by name returns the same value as an unknown name.
constexpr std::array<NamedKey, 15> SpecialKeys{{{"Escape", KeyCode::Escape},
                                                {"Return", KeyCode::Return},
                                                {"Backspace", KeyCode::Backspace},
                                                {"Delete", KeyCode::Delete},
                                                {"Tab", KeyCode::Tab},
                                                {"Space", KeyCode::Space},
                                                {"LeftShift", KeyCode::LeftShift},
                                                {"RightShift", KeyCode::RightShift},
                                                {"LeftArrow", KeyCode::LeftArrow},
                                                {"RightArrow", KeyCode::RightArrow},
                                                {"UpArrow", KeyCode::UpArrow},
                                                {"DownArrow", KeyCode::DownArrow},
                                                {"Home", KeyCode::Home},
                                                {"End", KeyCode::End},
                                                {"None", KeyCode::None}}};

constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

// Special names must match exactly, but a single letter is accepted in either case: "c" becomes
// 'C', which is A + 2, so KeyCode::C.
KeyCode KeyByName(std::string_view name) {
    for (const auto& k : SpecialKeys) {
        if (k.name == name) {
            return k.key;
        }
    }
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c >= 'A' && c <= 'Z') {
            // Needs A to Z to stay consecutive and in alphabetical order in KeyCode, as does the
            // range test in KeyName.
            return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        }
    }
    return KeyCode::None;
}

// The returned view points into constants, so it stays valid for the whole run. A value with no
// name, such as Count, gives an empty view.
std::string_view KeyName(KeyCode key) {
    if (key >= KeyCode::A && key <= KeyCode::Z) {
        return Letters.substr(static_cast<size_t>(key) - static_cast<size_t>(KeyCode::A), 1);
    }
    for (const auto& k : SpecialKeys) {
        if (k.key == key) {
            return k.name;
        }
    }
    return {};
}

// The world keeps a pointer to this object until the destructor removes it, so the world has to
// outlive the Input.
Input::Input(World& world) : world_(world) {
    touches_.reserve(10);
    queue_.reserve(64);
    applying_.reserve(64);
    world_.AddSystem(this);
}

Input::~Input() {
    world_.RemoveSystem(this);
}

// The range test runs before the array is touched, so an unknown button simply reads as not held.
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < MouseButtons && buttons_[static_cast<size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < MouseButtons && buttons_[static_cast<size_t>(button)].down;
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < MouseButtons && buttons_[static_cast<size_t>(button)].up;
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse ScrollWheel") {
        return scroll_;
    }
    if (name == "Mouse X") {
        return mouseDelta_.x;
    }
    if (name == "Mouse Y") {
        return mouseDelta_.y;
    }
    return 0;
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    queue_.push_back(
        {RawKind::Touch, fingerId, static_cast<int>(phase), {position.x, position.y, 0}, {}});
}

void Input::InjectMouseMove(Vec2 position) {
    queue_.push_back({RawKind::MouseMove, 0, 0, {position.x, position.y, 0}, {}});
}

void Input::InjectMouseButton(int button, bool down) {
    queue_.push_back({RawKind::MouseButton, button, down ? 1 : 0, {}, {}});
}

void Input::InjectScroll(float delta) {
    queue_.push_back({RawKind::Scroll, 0, 0, {delta, 0, 0}, {}});
}

void Input::InjectKey(KeyCode key, bool down) {
    queue_.push_back({RawKind::Key, static_cast<int>(key), down ? 1 : 0, {}, {}});
}

void Input::InjectText(std::string_view utf8) {
    queue_.push_back({RawKind::Text, 0, 0, {}, std::string(utf8)});
}

void Input::SetAcceleration(Vec3 value) {
    queue_.push_back({RawKind::Acceleration, 0, 0, value, {}});
}

// The order matters: clearing comes first so that it can't wipe new events, and sources feed
// before the swap so that their events count in this very frame.
void Input::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Input) {
        return;
    }
    BeginFrame();
    for (Source* s : sources_) {
        s->Feed(*this, world_.GetTime().time);
    }
    // NOTE: swapped out first, so a handler that injects while we apply queues for next frame.
    applying_.swap(queue_);
    for (const Raw& raw : applying_) {
        Apply(raw);
    }
    // Clearing keeps the capacity, so the two buffers trade places each frame and rarely need to
    // allocate.
    applying_.clear();
}

void Input::BeginFrame() {
    // A finished touch stays listed for the frame in which it ended, so that readers can see the
    // end, and goes away here one frame later.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    float dt = world_.GetTime().unscaledDeltaTime;
    for (Touch& t : touches_) {
        // A finger with no event this frame is left as Stationary with no movement.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = dt;
    }
    // Only the edges are reset; held lasts until a release is applied.
    for (KeyState& k : keys_) {
        k.down = k.up = false;
    }
    for (KeyState& b : buttons_) {
        b.down = b.up = false;
    }
    mouseDelta_ = {};
    scroll_ = 0;
    text_.clear();
    anyKeyDown_ = false;
}

void Input::Apply(const Raw& raw) {
    switch (raw.kind) {
    case RawKind::Touch:
        ApplyTouch(raw.a, static_cast<TouchPhase>(raw.b), {raw.v.x, raw.v.y});
        break;
    case RawKind::MouseMove:
        // Several moves in one frame add up: x going from 10 to 15 and then to 12 gives +5 and -3,
        // a delta of 2.
        mouseDelta_ += Vec2{raw.v.x, raw.v.y} - mouse_;
        mouse_ = {raw.v.x, raw.v.y};
        break;
    case RawKind::MouseButton:
    case RawKind::Key: {
        KeyState* s = nullptr;
        if (raw.kind == RawKind::Key) {
            // Zero is KeyCode::None, which is refused here so that its slot never reads as
            // pressed.
            if (raw.a > 0 && raw.a < static_cast<int>(KeyCode::Count)) {
                s = &keys_[static_cast<size_t>(raw.a)];
            }
        } else if (raw.a >= 0 && raw.a < MouseButtons) {
            s = &buttons_[static_cast<size_t>(raw.a)];
        }
        if (!s) {
            break;
        }
        // Only a change of state makes an edge, so a repeated press is ignored. A press and
        // release within one frame leave held false with both down and up set.
        if (raw.b && !s->held) {
            s->held = s->down = true;
            // Mouse buttons share this path, so they count for AnyKeyDown as well.
            anyKeyDown_ = true;
        } else if (!raw.b && s->held) {
            s->held = false;
            s->up = true;
        }
        break;
    }
    case RawKind::Scroll:
        scroll_ += raw.v.x;
        break;
    case RawKind::Text:
        text_ += raw.text;
        break;
    case RawKind::Acceleration:
        acceleration_ = raw.v;
        break;
    }
}

// With a tap of count 1 ended at 10.0 s, a touch of the same finger 20 pixels away at 10.4 s gets
// 2, and one at 10.6 s gets 1. Unscaled time keeps the limit independent of game speed.
int Input::NextTapCount(int fingerId, Vec2 position) const {
    double now = world_.GetTime().unscaledTime;
    for (const FingerMemory& m : lastTaps_) {
        if (m.fingerId == fingerId && now - m.endedAt <= DoubleTapSeconds &&
            Vec2::Distance(m.position, position) <= DoubleTapPixels) {
            return m.tapCount + 1;
        }
    }
    return 1;
}

void Input::ApplyTouch(int fingerId, TouchPhase phase, Vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (phase == TouchPhase::Began) {
        Touch t;
        t.fingerId = fingerId;
        t.phase = TouchPhase::Began;
        t.position = position;
        t.deltaTime = world_.GetTime().unscaledDeltaTime;
        t.tapCount = NextTapCount(fingerId, position);
        // A finger that begins again while still listed replaces its entry, so there is one entry
        // per finger id.
        if (it != touches_.end()) {
            *it = t;
        } else {
            touches_.push_back(t);
        }
        if (!touchSeen_) {
            // Set before the signal goes out, so listeners already see TouchScreenSeen() as true
            // and the signal can't repeat.
            touchSeen_ = true;
            onTouchScreenSeen.Emit();
        }
        return;
    }
    if (it == touches_.end()) {
        return; // a move or end of a finger that never began here
    }
    // Adds up over all events of the frame, while the position keeps the latest value.
    it->deltaPosition += position - it->position;
    it->position = position;
    if (phase == TouchPhase::Moved) {
        // A finger that lands and moves in the same frame still reads as Began, otherwise the
        // start of the touch would be lost to readers.
        if (it->phase != TouchPhase::Began) {
            it->phase = TouchPhase::Moved;
        }
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        it->phase = phase;
        // Dropping the older record first keeps one per finger, so NextTapCount can stop at its
        // first match.
        std::erase_if(lastTaps_, [&](const FingerMemory& m) { return m.fingerId == fingerId; });
        lastTaps_.push_back({fingerId, world_.GetTime().unscaledTime, position, it->tapCount});
    }
}

} // namespace engine
