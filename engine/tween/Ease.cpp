/*
 * Turns linear progress into an eased value with one switch over the curve kinds. EaseValue clamps
 * the time before choosing a formula, so the helpers only ever see 0..1. Power, elastic and bounce
 * curves share helpers, and the rest are computed in place. Curves run from 0 to 1, but Back and
 * Elastic can leave that range on the way. No state is kept between calls.
 */
#include "engine/tween/Ease.hpp"

#include "engine/base/Math.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float HalfPi = Pi / 2;
constexpr float TwoPi = Pi * 2;

// Four parabolas that meet at height 1, because 2.75 squared is 7.5625. Each later one is shifted
// to its own low point: t = 0.5 gives 7.5625 * 0.04545 * 0.04545 + 0.75, about 0.766.
float OutBounce(float t) {
    if (t < 1 / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Amplitude below 1 is raised to 1 and the phase starts at a quarter period, as in Penner's
// equations.
float ElasticPhase(float& a, float p) {
    // The raised amplitude also reaches the caller through the reference. Below 1, 1 / a would be
    // outside the domain of asin.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    // Makes the wave -1 at u = 0, so OutElastic starts at 0. With a = 1 this gives p / 4, matching
    // the branch above.
    return p / TwoPi * std::asin(1 / a);
}

float Elastic(Ease form, float t, float a, float p) {
    // At its far end the wave still has about a thousandth of its amplitude, so both ends are
    // pinned to exact values.
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0.0f : 1.0f;
    }
    // The wave divides by the period, so 0 is replaced: 0.45 for InOut, 0.3 otherwise.
    if (p == 0) {
        p = form == Ease::InOutElastic ? 0.3f * 1.5f : 0.3f;
    }
    float s = ElasticPhase(a, p);
    // A sine wave that grows towards u = 0 and decays after it.
    auto wave = [&](float u) {
        return a * std::pow(2.0f, -10 * std::fabs(u)) * std::sin((u - s) * TwoPi / p);
    };
    if (form == Ease::InElastic) {
        return -wave(t - 1);
    }
    if (form == Ease::OutElastic) {
        return wave(t) + 1;
    }
    // u runs from -1 to 1 and both halves give 0.5 at u = 0.
    float u = t * 2 - 1;
    return u < 0 ? -0.5f * wave(u) : 0.5f * wave(u) + 1;
}

// In, Out and InOut forms of a power curve t^n.
float PowIn(float t, int n) {
    return std::pow(t, static_cast<float>(n));
}
float PowOut(float t, int n) {
    // For even n this is 1 - (t - 1)^n, for odd n it is (t - 1)^n + 1.
    float sign = n % 2 == 0 ? -1.0f : 1.0f;
    return sign * (std::pow(t - 1, static_cast<float>(n)) + sign);
}
float PowInOut(float t, int n) {
    // With n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * PowIn(t, n)
                    : 1 - std::pow(-2 * t + 2, static_cast<float>(n)) / 2;
}

} // namespace

// Back reads s as overshoot and Elastic reads it as amplitude, so a caller that leaves the default
// gives Elastic an amplitude of 1.70158.
float EaseValue(Ease ease, float t, float s, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * HalfPi);
    case Ease::OutSine:
        return std::sin(t * HalfPi);
    case Ease::InOutSine:
        return -0.5f * (std::cos(Pi * t) - 1);
    case Ease::InQuad:
        return PowIn(t, 2);
    case Ease::OutQuad:
        return PowOut(t, 2);
    case Ease::InOutQuad:
        return PowInOut(t, 2);
    case Ease::InCubic:
        return PowIn(t, 3);
    case Ease::OutCubic:
        return PowOut(t, 3);
    case Ease::InOutCubic:
        return PowInOut(t, 3);
    case Ease::InQuart:
        return PowIn(t, 4);
    case Ease::OutQuart:
        return PowOut(t, 4);
    case Ease::InOutQuart:
        return PowInOut(t, 4);
    case Ease::InQuint:
        return PowIn(t, 5);
    case Ease::OutQuint:
        return PowOut(t, 5);
    case Ease::InOutQuint:
        return PowInOut(t, 5);
    case Ease::InExpo:
        // The power is still about 0.001 at t = 0, hence the exact case. The clamp makes the
        // equality test reliable for times below 0 too.
        return t == 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
        return t == 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) {
            return t;
        }
        return t < 0.5f ? 0.5f * std::pow(2.0f, 10 * (2 * t - 1))
                        : 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
    case Ease::InCirc:
        return -(std::sqrt(1 - t * t) - 1);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? -0.5f * (std::sqrt(1 - 4 * t * t) - 1)
                        : 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
    case Ease::InBack:
        // Negative while t is below s / (s + 1), about 0.63 with the default overshoot.
        return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
        float k = s * 1.525f;
        float u = t * 2;
        if (u < 1) {
            return 0.5f * (u * u * ((k + 1) * u - k));
        }
        u -= 2;
        return 0.5f * (u * u * ((k + 1) * u + k) + 2);
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic:
        return Elastic(ease, t, s, period);
    case Ease::InBounce:
        // The Out curve turned round in both time and value.
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
    }
    // Reached only by a value that is not one of the enumerators.
    return t;
}

} // namespace engine
