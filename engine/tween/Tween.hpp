#pragma once
// One running tween: a value of a target moving from the value it has when the tween starts
// (after its delay) to an end value. Created and owned by the Tweens service; the reference
// returned by its factories is for setting the tween up at once, a TweenHandle for later.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/tween/Ease.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Random;
class RectTransform;

enum class TweenKind : uint8_t { AnchorPos, Scale, Rotation, Color, Alpha, Float, ShakeRotation };

// Normal turns the shortest way to the end angles; FastBeyond360 takes them literally, so
// (0, 0, 720) spins two full turns.
enum class RotateMode : uint8_t { Normal, FastBeyond360 };

// How a colour tween reads and writes its target's colour.
struct ColorAccess {
    std::function<Color()> get;
    std::function<void(Color)> set;
};

struct TweenHandle {
    uint64_t id = 0;
    bool operator==(const TweenHandle&) const = default;
};

class Tween {
  public:
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    Tween& SetEase(Ease ease, float overshootOrAmplitude, float period) {
        ease_ = ease;
        overshoot_ = overshootOrAmplitude;
        period_ = period;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        onComplete_ = std::move(callback);
        return *this;
    }
    // Runs from the end value back to the start value; on a running tween, turns it round
    // where it stands.
    Tween& PlayBackwards();

    TweenHandle Handle() const { return {id_}; }
    TweenKind Kind() const { return kind_; }
    const void* Target() const { return key_; }
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    Ease GetEase() const { return ease_; }
    float Overshoot() const { return overshoot_; }
    float Period() const { return period_; }
    bool Backwards() const { return backwards_; }
    bool Started() const { return started_; }

  private:
    friend class Tweens;

    void Reset();
    // Reads the target's value as the start value; false when the target is gone.
    bool Capture(Random& random);
    void Apply(float eased);
    bool TargetAlive() const { return !hasOwner_ || (owner_.Token() && owner_.Token()->alive); }

    uint64_t id_ = 0;
    TweenKind kind_ = TweenKind::Float;
    RotateMode rotateMode_ = RotateMode::Normal;
    Ease ease_ = Ease::Linear;
    bool started_ = false;
    bool backwards_ = false;
    bool dead_ = false;
    bool hasOwner_ = false;
    float duration_ = 0;
    float delay_ = 0;
    float elapsed_ = 0;
    float overshoot_ = DefaultOvershoot;
    float period_ = 0;
    const void* key_ = nullptr;
    Ref<Component> owner_;
    RectTransform* rect_ = nullptr;
    std::array<float, 4> from_{};
    std::array<float, 4> to_{};
    ColorAccess color_;
    std::function<float()> getFloat_;
    std::function<void(float)> setFloat_;
    std::function<void()> onComplete_;
    // Shake: strength, vibrato, randomness, fade-out; keys are offsets from the start angles.
    Vec3 strength_{};
    int vibrato_ = 10;
    float randomness_ = 90;
    bool fadeOut_ = true;
    std::vector<Vec3> keys_;
};

} // namespace engine
