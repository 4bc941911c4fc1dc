#pragma once
// Analytics that stay on the machine: names are normalised (blanks become "_") and recorded in
// memory for tests; nothing is sent anywhere.
#include "app/core/IEventTracking.hpp"

#include <string>
#include <vector>

namespace app {

class FireBaseEventTracking : public IEventTracking {
  public:
    void LogEvent(std::string_view name) override;
    void LogParameterInt(std::string_view name, std::string_view parameterName, int value) override;
    void LogParameterDouble(std::string_view name, std::string_view parameterName,
                            double value) override;
    void LogParameterLong(std::string_view name, std::string_view parameterName,
                          int64_t value) override;
    void LogParameterString(std::string_view name, std::string_view parameterName,
                            std::string_view value) override;

    static std::string NormalizedName(std::string_view name);
    // Every name recorded in this run, normalised, in order.
    const std::vector<std::string>& Recorded() const { return recorded_; }

  private:
    void Record(std::string_view name);
    std::vector<std::string> recorded_;
};

} // namespace app
