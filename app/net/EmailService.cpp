/*
 * Reads the e-mail service's settings, checks them and runs HTTP requests in the background. Read
 * fills the fields without judging them, so Problem() has to come back empty before Origin() or
 * the token is used. RunOffMainThread starts a request and leaves a routine with the executor that
 * waits for it and passes on the outcome.
 */
#include "app/net/EmailService.hpp"

#include "app/core/IExecutor.hpp"
#include "app/net/UrlEscape.hpp"
#include "device/http/HttpClient.hpp"
#include "engine/platform/Config.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace app {
namespace {

std::string Setting(const engine::Config& config, const char* key, const char* variable) {
    // The test is for presence, not content: an empty configured value is returned as it is and
    // the environment is not asked.
    if (config.Has(key)) {
        return config.GetString(key);
    }
    const char* value = std::getenv(variable);
    return value ? value : "";
}

// Letters, digits, dots and hyphens: no scheme, user, port, path or blank can ride along.
bool PlainHostName(std::string_view host) {
    return !host.empty() && host.size() <= 253 && host.front() != '.' && host.front() != '-' &&
           std::all_of(host.begin(), host.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-';
           });
}

engine::Routine AwaitOutcome(std::shared_ptr<device::BackgroundRequest> background,
                             std::function<void(const device::HttpOutcome&)> then) {
    // The routine holds its own shared pointer, so the request object stays alive while the
    // routine is suspended.
    co_await engine::WaitFor(*background);
    then(background->Outcome());
}

} // namespace

EmailService EmailService::Read(const engine::Config& config) {
    EmailService service;
    service.host = Setting(config, HostSetting, HostVariable);
    service.apiToken = Setting(config, TokenSetting, TokenVariable);
    service.port = config.GetInt(PortSetting, DefaultPort);
    service.timeoutMs = config.GetInt(TimeoutSetting, DefaultTimeoutMs);
    return service;
}

bool EmailService::IsToken(std::string_view text) {
    // Upper-case digits fail too: 32 characters of "A" are refused, 32 of "a" pass.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Checks run in a fixed order and the first failure is the one returned, so a missing host hides a
// bad port. The messages name settings and variables but never quote the token.
std::string EmailService::Problem() const {
    if (host.empty()) {
        return std::string("no e-mail service host is configured (") + HostSetting + " or " +
               HostVariable + ")";
    }
    if (!PlainHostName(host)) {
        return std::string("the e-mail service host is not a plain host name (") + HostSetting +
               ")";
    }
    if (port < 1 || port > 65535) {
        return std::string("the e-mail service port is out of range (") + PortSetting + ")";
    }
    if (apiToken.empty()) {
        return std::string("no e-mail service API token is configured (") + TokenSetting + " or " +
               TokenVariable + ")";
    }
    if (!IsToken(apiToken)) {
        return "the e-mail service API token is malformed: 32 lower-case hexadecimal characters "
               "are expected";
    }
    if (timeoutMs <= 0) {
        return std::string("the e-mail time-out must be positive (") + TimeoutSetting + ")";
    }
    return {};
}

std::string EmailService::Origin() const {
    std::string origin = "https://" + host;
    if (port != DefaultPort) {
        origin += ":" + std::to_string(port);
    }
    return origin;
}

std::string EmailService::Mask(std::string_view text) const {
    return MaskSecret(text, apiToken);
}

void RunOffMainThread(IExecutor& executor, device::HttpClient& http, device::HttpRequest request,
                      std::function<void(const device::HttpOutcome&)> then) {
    // The request starts while the arguments are evaluated, before Execute receives the routine.
    executor.Execute(AwaitOutcome(http.StartInBackground(std::move(request)), std::move(then)));
}

} // namespace app
