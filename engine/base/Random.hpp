#pragma once
// The engine's one source of random choices; tests seed it so runs repeat.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void Seed(uint64_t seed) { Engine().seed(seed); }
    // Uniform in [min, max] for floats.
    static float Range(float min, float max) {
        return std::uniform_real_distribution<float>(min, max)(Engine());
    }
    // Uniform in [min, max) for integers; min when the range is empty.
    static int Range(int min, int max) {
        if (max <= min) {
            return min;
        }
        return std::uniform_int_distribution<int>(min, max - 1)(Engine());
    }
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937_64& Engine() {
        static std::mt19937_64 engine{0x5eed};
        return engine;
    }
};

} // namespace engine
