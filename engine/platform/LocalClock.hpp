#pragma once
// The local date and time of day, for what people read: photo names, the gallery's entries.
// A world service: world.GetService<engine::LocalClock>(). It reads the desktop's clock until
// it is fixed to a moment; from then on it runs with the world's unscaled time, so a test or a
// recorded run gives the same names every time.
#include "engine/scene/World.hpp"

#include <cstdint>

namespace engine {

struct LocalTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0; // 0 to 23
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

class LocalClock : public Service {
  public:
    explicit LocalClock(World& world) : world_(world) {}

    LocalTime Now() const;
    // Seconds since 1970-01-01 00:00 UTC; a fixed clock takes its moment as UTC.
    int64_t UnixTime() const;

    // From now on the clock reads `at`, advancing with the world's unscaled time.
    void Fix(const LocalTime& at);
    bool Fixed() const { return fixed_; }

  private:
    World& world_;
    bool fixed_ = false;
    int64_t fixedAt_ = 0;
    double fixedWorldTime_ = 0;
};

} // namespace engine
