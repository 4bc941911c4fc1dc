#pragma once
// Timing helpers for the film's motion: where a moment falls inside a span, and eases.
#include <algorithm>
#include <cmath>

namespace tools::intro {

// 0 before `start`, 1 after `start + length`, linear between.
inline double Phase(double t, double start, double length) {
    return std::clamp((t - start) / length, 0.0, 1.0);
}
// Smooth start and end.
inline double Ease(double k) {
    return k * k * (3 - 2 * k);
}
// Fast start, soft end.
inline double EaseOut(double k) {
    return 1 - (1 - k) * (1 - k) * (1 - k);
}
// Overshoots by an amount set by `back`, then settles: things that land or pop.
inline double EaseOutBack(double k, double back = 1.70158) {
    double x = k - 1;
    return 1 + (back + 1) * x * x * x + back * x * x;
}

} // namespace tools::intro
