#pragma once
// The world's clock. Frames advance it by their duration; nothing reads the wall clock.

namespace engine {

struct Time {
    static constexpr double FixedDeltaTime = 0.02;

    double time = 0;         // scaled seconds since start, at the start of this frame
    double unscaledTime = 0; // unscaled seconds since start
    double fixedTime = 0;    // scaled time of the last fixed step
    float deltaTime = 0;     // scaled duration of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    long frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

} // namespace engine
