/*
 * Gives the date and time as seconds since 1970, or broken into calendar fields, from the system
 * clock until Fix stores a moment and the world time it was set at.
 */
#include "engine/platform/LocalClock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {
namespace {

LocalTime FromTm(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace

int64_t LocalClock::UnixTime() const {
    if (fixed_) {
        // Whole seconds only: fixed at world time 10.4 and read at 12.3, this adds floor(1.9) = 1.
        return fixedAt_ +
               static_cast<int64_t>(std::floor(world_.GetTime().unscaledTime - fixedWorldTime_));
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime LocalClock::Now() const {
    std::time_t t = static_cast<std::time_t>(UnixTime());
    std::tm tm{};
    if (fixed_) {
        // Fix converts with timegm, so only the UTC inverse gives back the same fields.
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    return FromTm(tm);
}

void LocalClock::Fix(const LocalTime& at) {
    std::tm tm{};
    tm.tm_year = at.year - 1900;
    tm.tm_mon = at.month - 1;
    tm.tm_mday = at.day;
    tm.tm_hour = at.hour;
    tm.tm_min = at.minute;
    tm.tm_sec = at.second;
    fixedAt_ = static_cast<int64_t>(timegm(&tm));
    fixedWorldTime_ = world_.GetTime().unscaledTime;
    fixed_ = true;
}

} // namespace engine
