/*
 * Keeps event names in memory: every logging method passes its name to Record, which normalises
 * and appends it, while parameter names and values are dropped.
 */
#include "app/core/FireBaseEventTracking.hpp"

#include <algorithm>
#include <cctype>

namespace app {

std::string FireBaseEventTracking::NormalizedName(std::string_view name) {
    std::string out(name);
    // Blanks are replaced one by one, so two in a row give two underscores. The cast is needed
    // because std::isspace is undefined for negative char values.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); },
        '_');
    return out;
}

void FireBaseEventTracking::Record(std::string_view name) {
    recorded_.push_back(NormalizedName(name));
}

void FireBaseEventTracking::LogEvent(std::string_view name) {
    Record(name);
}

void FireBaseEventTracking::LogParameterInt(std::string_view name, std::string_view, int) {
    Record(name);
}

void FireBaseEventTracking::LogParameterDouble(std::string_view name, std::string_view, double) {
    Record(name);
}

void FireBaseEventTracking::LogParameterLong(std::string_view name, std::string_view, int64_t) {
    Record(name);
}

void FireBaseEventTracking::LogParameterString(std::string_view name, std::string_view,
                                               std::string_view) {
    Record(name);
}

} // namespace app
