#pragma once
// Where the support e-mail goes and with which API token, from the configuration file (or the
// command line) or else the environment; never from the code. The token is a secret: it is
// never logged or shown, and Mask() takes it out of any text before that text is logged.
#include "device/http/HttpTypes.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace device {
class HttpClient;
}
namespace engine {
class Config;
}

namespace app {

class IExecutor;

struct EmailService {
    static constexpr const char* HostSetting = "email.host";
    static constexpr const char* PortSetting = "email.port";
    static constexpr const char* TokenSetting = "email.apiToken";
    static constexpr const char* TimeoutSetting = "email.timeoutMs";
    static constexpr const char* HostVariable = "PICTUREBOOK_EMAIL_HOST";
    static constexpr const char* TokenVariable = "PICTUREBOOK_EMAIL_TOKEN";
    static constexpr int DefaultPort = 443;
    static constexpr int DefaultTimeoutMs = 50000;

    std::string host;
    int port = DefaultPort;
    std::string apiToken;
    int timeoutMs = DefaultTimeoutMs;

    // A value in the configuration wins over the environment, an empty one included.
    static EmailService Read(const engine::Config& config);
    // 32 lower-case hexadecimal characters.
    static bool IsToken(std::string_view text);

    // Why nothing can be sent (no host, a host that is not a plain name, no token or a
    // malformed one), without the token; empty when the service can be used.
    std::string Problem() const;
    // "https://<host>[:<port>]" (the port only when it is not 443).
    std::string Origin() const;
    // `text` with the token replaced by "***".
    std::string Mask(std::string_view text) const;
};

// Runs `request` on a worker thread and `then` on the main thread once it is over, from a
// routine of `executor` (so the window never waits for the network).
void RunOffMainThread(IExecutor& executor, device::HttpClient& http, device::HttpRequest request,
                      std::function<void(const device::HttpOutcome&)> then);

} // namespace app
