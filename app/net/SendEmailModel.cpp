/*
 * Builds the request address from the service settings and the message, and passes the result to
 * the form's callback. GetUri puts the path after the service's origin and appends GetQuery.
 */
#include "app/net/SendEmailModel.hpp"

#include "app/net/EmailService.hpp"
#include "app/net/UrlEscape.hpp"

namespace app {

std::string SendEmailModel::GetUri(const EmailService& service) const {
    return service.Origin() + "/api/apps/" + std::to_string(appId) + "/send_email.json" + "?" +
           GetQuery(service.apiToken);
}

std::string SendEmailModel::GetQuery(std::string_view apiToken) const {
    const std::pair<std::string_view, std::string_view> pairs[] = {{"api_token", apiToken},
                                                                   {"email_type", "support"},
                                                                   {"email", UserEmail},
                                                                   {"language_code", "en"},
                                                                   {"message", Message}};
    std::string query;
    for (const auto& [key, value] : pairs) {
        query += query.empty() ? "" : "&";
        query += std::string(key) + "=" + EscapeString(value);
    }
    return query;
}

void SendEmailModel::OnSended(bool isSuccess) const {
    // A model may be built with an empty callback, and calling an empty std::function would throw.
    if (callback) {
        callback(isSuccess);
    }
}

} // namespace app
