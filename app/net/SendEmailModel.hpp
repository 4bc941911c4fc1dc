#pragma once
// A message for the support web service (event data of E_SendEmail): the sender's address, the
// body the form composed, and who is told whether it went.
#include <functional>
#include <string>
#include <string_view>

namespace app {

struct EmailService;

class SendEmailModel {
  public:
    static constexpr int appId = 9;

    SendEmailModel(std::string userEmail, std::string message, std::function<void(bool)> callback)
        : UserEmail(std::move(userEmail)), Message(std::move(message)),
          callback(std::move(callback)) {}

    std::string UserEmail;
    std::string Message;
    std::function<void(bool)> callback;

    // The service's address, "/api/apps/9/send_email.json", "?" and GetQuery().
    // NOTE: the host, port and token are configuration, so they are passed in.
    std::string GetUri(const EmailService& service) const;
    // api_token, email_type "support", email, language_code "en" and message, in that order,
    // each value percent-encoded.
    std::string GetQuery(std::string_view apiToken) const;
    void OnSended(bool isSuccess) const;
};

} // namespace app
