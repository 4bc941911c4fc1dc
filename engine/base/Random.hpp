#pragma once
// A source of random choices. Each world has its own (World::GetRandom()), started from the same
// seed, so a run repeats; tests seed it to pick another sequence.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static constexpr uint64_t DefaultSeed = 0x5eed;

    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max] for floats.
    float Range(float min, float max) {
        return std::uniform_real_distribution<float>(min, max)(engine_);
    }
    // Uniform in [min, max) for integers; min when the range is empty.
    int Range(int min, int max) {
        if (max <= min) {
            return min;
        }
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    float Value() { return Range(0.0f, 1.0f); }
    std::mt19937_64& Engine() { return engine_; }

  private:
    std::mt19937_64 engine_{DefaultSeed};
};

} // namespace engine
