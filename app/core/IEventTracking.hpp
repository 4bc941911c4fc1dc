/*
 * An abstract sink for analytics: one call records a bare event, the others an event with a single
 * named parameter, with one method per value type. Text arrives as views, so an implementation
 * that keeps it after the call must copy it.
 */
#pragma once
// Analytics calls by event name.
#include <cstdint>
#include <string_view>

namespace app {

class IEventTracking {
  public:
    virtual ~IEventTracking() = default;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogParameterInt(std::string_view name, std::string_view parameterName,
                                 int value) = 0;
    virtual void LogParameterDouble(std::string_view name, std::string_view parameterName,
                                    double value) = 0;
    virtual void LogParameterLong(std::string_view name, std::string_view parameterName,
                                  int64_t value) = 0;
    virtual void LogParameterString(std::string_view name, std::string_view parameterName,
                                    std::string_view value) = 0;
};

} // namespace app
