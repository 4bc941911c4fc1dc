#pragma once
// What the player does this frame: touches, mouse, keys, typed text, device acceleration, and a
// record of vibration requests. A world service and system: raw events from any source (the
// window, an input script, a test) are queued and applied at the start of the frame
// (FramePhase::Input), so a frame sees one consistent state.
//
// Positions are screen pixels with the origin at the bottom-left corner, y up.
#include "engine/base/Math.hpp"
#include "engine/base/Signal.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    Vec2 deltaPosition{}; // since the previous frame
    float deltaTime = 0;  // since the previous change
    int tapCount = 1;
};

enum class KeyCode {
    None,
    Escape, // the back key
    Return,
    Backspace,
    Delete,
    Tab,
    Space,
    LeftShift,
    RightShift,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Count
};

constexpr auto EnumNames(TouchPhase*) {
    return std::array{std::pair{"Began", TouchPhase::Began}, std::pair{"Moved", TouchPhase::Moved},
                      std::pair{"Stationary", TouchPhase::Stationary},
                      std::pair{"Ended", TouchPhase::Ended},
                      std::pair{"Canceled", TouchPhase::Canceled}};
}

// Key by name ("Escape", "Return", "Space", "LeftShift", "A"...); None when unknown.
KeyCode KeyByName(std::string_view name);
std::string_view KeyName(KeyCode key);

class Input : public Service, public System {
  public:
    static constexpr int MouseButtons = 3;

    explicit Input(World& world);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- queries, stable for the whole frame ---
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    const std::vector<Touch>& Touches() const { return touches_; }
    // A touch has been seen since start (the device is a touch device).
    bool TouchScreenSeen() const { return touchSeen_; }

    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec3 MousePosition() const { return {mouse_.x, mouse_.y, 0}; }
    float MouseScrollDelta() const { return scroll_; }
    // "Mouse ScrollWheel", "Mouse X", "Mouse Y"; 0 for unknown axes.
    float GetAxis(std::string_view name) const;

    bool GetKey(KeyCode key) const { return keys_[Index(key)].held; }
    bool GetKeyDown(KeyCode key) const { return keys_[Index(key)].down; }
    bool GetKeyUp(KeyCode key) const { return keys_[Index(key)].up; }
    bool AnyKeyDown() const { return anyKeyDown_; }
    // Text typed this frame (UTF-8).
    const std::string& InputString() const { return text_; }

    Vec3 Acceleration() const { return acceleration_; }
    void Vibrate() { ++vibrations_; }
    int VibrationCount() const { return vibrations_; }

    // --- raw events, applied at the start of the next frame ---
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
    void InjectMouseMove(Vec2 position);
    void InjectMouseButton(int button, bool down);
    void InjectScroll(float delta);
    void InjectKey(KeyCode key, bool down);
    void InjectText(std::string_view utf8);
    void SetAcceleration(Vec3 value);

    // Raised once, the first time a touch is seen (the device record listens).
    Signal<> onTouchScreenSeen;

    // A source asked for its events at the start of every frame, before they are applied
    // (the input script). Not owned; remove it before it goes away.
    class Source {
      public:
        virtual ~Source() = default;
        virtual void Feed(Input& input, double time) = 0;
    };
    void AddSource(Source* source) { sources_.push_back(source); }
    void RemoveSource(Source* source) { std::erase(sources_, source); }

    void RunPhase(FramePhase phase) override;

  private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    enum class RawKind { Touch, MouseMove, MouseButton, Scroll, Key, Text, Acceleration };
    struct Raw {
        RawKind kind;
        int a = 0; // finger, button or key
        int b = 0; // phase, or down flag
        Vec3 v{};  // position, scroll delta in x, acceleration
        std::string text;
    };
    struct FingerMemory {
        int fingerId;
        double endedAt;
        Vec2 position;
        int tapCount;
    };

    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    void BeginFrame();
    void Apply(const Raw& raw);
    void ApplyTouch(int fingerId, TouchPhase phase, Vec2 position);
    int NextTapCount(int fingerId, Vec2 position) const;

    World& world_;
    std::vector<Raw> queue_;
    std::vector<Raw> applying_;
    std::vector<Source*> sources_;
    std::vector<Touch> touches_;
    std::vector<FingerMemory> lastTaps_;
    std::array<KeyState, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<KeyState, MouseButtons> buttons_{};
    Vec2 mouse_{};
    Vec2 mouseDelta_{};
    float scroll_ = 0;
    std::string text_;
    Vec3 acceleration_{0, -1, 0};
    int vibrations_ = 0;
    bool anyKeyDown_ = false;
    bool touchSeen_ = false;
};

} // namespace engine
