/*
 * Turns a send-email event into one GET request and reports success or failure through the model.
 * Execute takes the model out of the event, and Send checks the world, the executor and the
 * settings before it queues the request off the main thread. From then on the completion callback
 * holds the model and a copy of the settings, while Retain keeps the command alive until that
 * callback calls Release.
 */
#include "app/net/SendEmailCommand.hpp"

#include "app/core/Log.hpp"
#include "app/net/EmailService.hpp"
#include "app/net/RegisterTypes.hpp"
#include "device/http/HttpClient.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

// The service's answer is short; a longer one is not the service.
constexpr size_t MaxAnswer = size_t{1} << 20;

void LogFailure(const EmailService& service, const device::HttpOutcome& outcome) {
    // NOTE: the address is logged without its query, which holds the token and the message.
    engine::PlatformLog::Error("SendEmailCommand.Send: GET " + service.Origin() + "/api/apps/" +
                               std::to_string(SendEmailModel::appId) + "/send_email.json failed");
    // An error text may quote the requested address, token included, so it goes through Mask
    // first.
    engine::PlatformLog::Error("WebException Message: " + service.Mask(outcome.message));
    engine::PlatformLog::Error("WebException Status: " +
                               std::string(device::FailureName(outcome.failure)));
}

} // namespace

void net::RegisterSendEmailCommand() {
    CommandRegistry::Register<SendEmailCommand>("SendEmailCommand");
    using engine::ConfigType;
    engine::Config::Declare(EmailService::HostSetting, ConfigType::Text);
    // Port and time-out have defaults, passed as text; host and token are declared without one.
    engine::Config::Declare(EmailService::PortSetting, ConfigType::WholeNumber,
                            std::to_string(EmailService::DefaultPort));
    engine::Config::Declare(EmailService::TokenSetting, ConfigType::Text);
    engine::Config::Declare(EmailService::TimeoutSetting, ConfigType::WholeNumber,
                            std::to_string(EmailService::DefaultTimeoutMs));
}

void SendEmailCommand::Execute() {
    const SendEmailModel* model = eventData.data.Get<SendEmailModel>();
    if (!model) {
        Log::Error("SendEmailCommand: eventData.data != SendEmailModel");
        Fail();
        return;
    }
    Send(*model);
}

void SendEmailCommand::Send(SendEmailModel model) {
    // Failures found before the request is queued are reported at once, and since Retain has not
    // run yet they need no Release.
    if (!world || !Executer) {
        model.OnSended(false);
        return;
    }
    const EmailService service = EmailService::Read(world->GetService<engine::Config>());
    if (std::string problem = service.Problem(); !problem.empty()) {
        engine::PlatformLog::Error("SendEmailCommand: cannot send: " + problem);
        model.OnSended(false);
        return;
    }
    device::HttpRequest get = device::HttpRequest::Get(model.GetUri(service));
    get.timeoutMs = service.timeoutMs;
    get.maxBytes = MaxAnswer;
    // The query carries the token and the message, so the request must not be passed on to another
    // address.
    get.followRedirects = false;
    // Must come before the request is queued, because the callback uses this command after Send
    // has returned.
    Retain();
    RunOffMainThread(*Executer, world->GetService<device::HttpClient>(), std::move(get),
                     [this, model = std::move(model), service](const device::HttpOutcome& outcome) {
                         if (outcome.Ok()) {
                             engine::PlatformLog::Info("Email Sended (response from server): " +
                                                       service.Mask(outcome.Text()));
                         } else {
                             LogFailure(service, outcome);
                         }
                         // Runs on success and failure alike; Release comes last because the
                         // command may not outlive it.
                         model.OnSended(outcome.Ok());
                         Release();
                     });
}

} // namespace app
