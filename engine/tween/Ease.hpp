/*
 * Declares the easing curves, the function that evaluates them and a compile-time table pairing
 * each curve with its name. A new curve has to be added in three places: the enum, the switch in
 * EaseValue, which otherwise returns plain linear time, and the name table.
 */
#pragma once
// Easing curves over normalised time 0..1 (Robert Penner's set). Back takes an overshoot,
// Elastic an amplitude and a period (0 picks the usual period).
#include <array>
#include <utility>

namespace engine {

// In forms are slow at the start, Out forms at the end, and InOut forms join two halves at t =
// 0.5. At that time InQuad gives 0.25, OutQuad 0.75 and InOutQuad 0.5.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// With this value InBack dips to about -0.1, near t = 0.42.
constexpr float DefaultOvershoot = 1.70158f;

// Eased value at normalised time t (clamped to 0..1).
float EaseValue(Ease ease, float t, float overshootOrAmplitude = DefaultOvershoot,
                float period = 0);

// The pointer is never read, so it may be null; its type alone picks the overload for this enum.
constexpr auto EnumNames(Ease*) {
    using P = std::pair<const char*, Ease>;
    // The array size is deduced from the entries, so adding one needs no count to be updated.
    return std::array{
        P{"Linear", Ease::Linear},           P{"InSine", Ease::InSine},
        P{"OutSine", Ease::OutSine},         P{"InOutSine", Ease::InOutSine},
        P{"InQuad", Ease::InQuad},           P{"OutQuad", Ease::OutQuad},
        P{"InOutQuad", Ease::InOutQuad},     P{"InCubic", Ease::InCubic},
        P{"OutCubic", Ease::OutCubic},       P{"InOutCubic", Ease::InOutCubic},
        P{"InQuart", Ease::InQuart},         P{"OutQuart", Ease::OutQuart},
        P{"InOutQuart", Ease::InOutQuart},   P{"InQuint", Ease::InQuint},
        P{"OutQuint", Ease::OutQuint},       P{"InOutQuint", Ease::InOutQuint},
        P{"InExpo", Ease::InExpo},           P{"OutExpo", Ease::OutExpo},
        P{"InOutExpo", Ease::InOutExpo},     P{"InCirc", Ease::InCirc},
        P{"OutCirc", Ease::OutCirc},         P{"InOutCirc", Ease::InOutCirc},
        P{"InBack", Ease::InBack},           P{"OutBack", Ease::OutBack},
        P{"InOutBack", Ease::InOutBack},     P{"InElastic", Ease::InElastic},
        P{"OutElastic", Ease::OutElastic},   P{"InOutElastic", Ease::InOutElastic},
        P{"InBounce", Ease::InBounce},       P{"OutBounce", Ease::OutBounce},
        P{"InOutBounce", Ease::InOutBounce},
    };
}

} // namespace engine
