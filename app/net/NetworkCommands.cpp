/*
 * Runs each network job as a command that outlives the event that started it. Execute takes the
 * request record out of the event data, retains the command and sends; the answer later arrives in
 * a callback that fills the record, calls its handler and ends the command with Release or Fail.
 * The downloads share one template and differ in their Row and in the Store and Progress overloads
 * chosen by record type; the file command adds retries. The form post goes to the HTTP client
 * directly, not through the network service.
 */
#include "app/net/NetworkCommands.hpp"

#include "app/core/IExecutor.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/Log.hpp"
#include "app/net/EmailService.hpp"
#include "app/net/RegisterTypes.hpp"
#include "app/net/UrlEscape.hpp"
#include "device/http/HttpClient.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

using RT = RequestType;

void Store(JSONRequestModel& record, const NetworkRequest& www) {
    record.SetJSON(www.Text());
}
void Store(TextureRequestModel& record, const NetworkRequest& www) {
    record.SetTexture(www.Texture());
}
// NetworkLoadFileCommand stores its bytes in its own OnResponse, but the base template is
// instantiated for this record too and needs the overload to compile.
void Store(FileRequestModel& record, const NetworkRequest& www) {
    record.SetFile(www.Bytes());
}

// Of these records only the file one has a progress callback; the empty overloads let ShowProgress
// compile for the others.
void Progress(JSONRequestModel&, float) {}
void Progress(TextureRequestModel&, float) {}
void Progress(FileRequestModel& record, float progress) {
    record.ProgressCallback(progress);
}

} // namespace

// The row is a static constant, so the returned reference stays valid for the whole run. Its name
// is also the key the command is registered under.
template <> const NetworkDownloadRow& NetworkDownloadCommand<JSONRequestModel>::Row() {
    static constexpr NetworkDownloadRow row{
        "NetworkGetJSONCommand", true, RT::RT_Get,
        "NetworkGetJSONCommand: eventData.data != JSONRequestModel"};
    return row;
}

template <> const NetworkDownloadRow& NetworkDownloadCommand<FileRequestModel>::Row() {
    static constexpr NetworkDownloadRow row{
        "NetworkLoadFileCommand", true, RT::RT_Get,
        "NetworkLoadFileCommand: eventData.data != FileRequestModel"};
    return row;
}

// RT_GetTexture makes the request decode the image before OnResponse runs, so a picture that
// cannot be decoded takes the error path like a failed transfer.
template <> const NetworkDownloadRow& NetworkDownloadCommand<TextureRequestModel>::Row() {
    static constexpr NetworkDownloadRow row{
        "NetworkLoadTextureCommand", false, RT::RT_GetTexture,
        "NetworkLoadTextureCommand: eventData.data != TextureRequestModel"};
    return row;
}

template <typename Model> void NetworkDownloadCommand<Model>::Inject(InjectionBinder& injector) {
    networkService = injector.Get<INetworkService>();
}

// Retain must come before SendRequest: the service takes its first step inside the call, so the
// answer, and with it Release or Fail, may arrive before SendRequest returns.
template <typename Model> void NetworkDownloadCommand<Model>::Execute() {
    request = eventData.data.template Get<Model>();
    // A missing service logs the same text as wrong event data, so that line in the log can mean
    // either.
    if (!request || !networkService) {
        request = nullptr;
        Log::Error(Row().wrongData);
        Fail();
        return;
    }
    Retain();
    SendRequest();
}

// Both lambdas hold a bare this, so the command and its record must live until the service
// answers. Headers end up as the query of the address, not as HTTP headers.
template <typename Model> void NetworkDownloadCommand<Model>::SendRequest() {
    networkService->SendRequest(
        request->URL, [this](const std::shared_ptr<NetworkRequest>& www) { OnResponse(www); },
        [this](float progress) { ShowProgress(progress); }, HTTPMethod::Get, request->Data,
        request->Headers, Row().useAPIKey, Row().requestType);
}

template <typename Model>
void NetworkDownloadCommand<Model>::OnResponse(const std::shared_ptr<NetworkRequest>& www) {
    if (www->ErrorText().empty()) {
        // Store comes first because Callback hands out what the record holds by then.
        Store(*request, *www);
        request->Callback();
        Release();
        return;
    }
    request->Error(*www);
    // NOTE: failing finishes the command too; releasing first would let its sequence go on.
    Fail();
}

template <typename Model> void NetworkDownloadCommand<Model>::ShowProgress(float progress) {
    Progress(*request, progress);
}

// The member bodies are visible only in this source file, so each record type used elsewhere must
// be instantiated here or it will not link.
template class NetworkDownloadCommand<JSONRequestModel>;
template class NetworkDownloadCommand<FileRequestModel>;
template class NetworkDownloadCommand<TextureRequestModel>;

void NetworkLoadFileCommand::Execute() {
    // NOTE: a pooled command keeps its fields; every download gets all its attempts.
    errorCounter = Attempts;
    startRequestTime = world ? static_cast<float>(world->GetTime().unscaledTime) : 0;
    NetworkDownloadCommand<FileRequestModel>::Execute();
}

// Replaces the base handling to add retries. The request goes onto the record first, so the
// record's callback can read it as well.
void NetworkLoadFileCommand::OnResponse(const std::shared_ptr<NetworkRequest>& www) {
    request->www = www;
    if (www->ErrorText().empty()) {
        request->SetFile(www->Bytes());
        request->Callback();
        // SetFile received its own copy of the bytes, so dropping the request's content leaves
        // rawFile whole. The record still points at the request, which is now empty.
        www->Dispose();
        Release();
        return;
    }
    // The counter starts at 5: failures one to four leave 4, 3, 2 and 1 and send again, the fifth
    // leaves 0 and is reported. The command stays retained from the first attempt, so a retry must
    // not call Retain again.
    --errorCounter;
    if (errorCounter > 0) {
        SendRequest();
        return;
    }
    engine::PlatformLog::Error(request->URL);
    request->Error(*www);
    Fail();
}

std::string NetworkPostEmailCommand::BuildUrlEncodedPostData(std::string_view apiToken,
                                                             const NetworkHeaders& data) {
    // The token always opens the body, so each pair can simply add its own "&": token T with a=1
    // and b=2 gives "api_token=T&a=1&b=2". Without pairs the body is the token alone.
    std::string body = "api_token=" + std::string(apiToken);
    for (const auto& [key, value] : data) {
        body += "&" + EscapeString(key) + "=" + EscapeString(value);
    }
    return body;
}

void NetworkPostEmailCommand::Execute() {
    const EmailPostRequestModel* found = eventData.data.Get<EmailPostRequestModel>();
    if (!found || !world || !Executer) {
        Log::Error("NetworkPostEmailCommand: eventData.data != EmailPostRequestModel");
        Fail();
        return;
    }
    // The copy goes into the completion lambda, so the answer does not depend on the event data
    // still being there.
    EmailPostRequestModel model = *found;
    isSuccess = false;
    const EmailService service = EmailService::Read(world->GetService<engine::Config>());
    // With unusable settings nothing is sent, and the handler hears false while Execute is still
    // running.
    if (std::string problem = service.Problem(); !problem.empty()) {
        engine::PlatformLog::Error("NetworkPostEmailCommand: " + problem);
        if (model.OnResponse) {
            model.OnResponse(false);
        }
        return;
    }
    device::HttpRequest post;
    post.url = model.Url;
    post.verb = device::HttpVerb::Post;
    post.contentType = "application/x-www-form-urlencoded";
    post.body = BuildUrlEncodedPostData(service.apiToken, model.PostData);
    post.timeoutMs = service.timeoutMs;
    // 1 << 20 is 1,048,576 bytes, or 1 MiB.
    post.maxBytes = size_t{1} << 20;
    Retain();
    RunOffMainThread(*Executer, world->GetService<device::HttpClient>(), std::move(post),
                     [this, model, service](const device::HttpOutcome& outcome) {
                         // The reply and the error message pass through service.Mask before they
                         // are logged; a new log line with server text should do the same.
                         if (outcome.Ok()) {
                             engine::PlatformLog::Info("Email Sended (response from server): " +
                                                       service.Mask(outcome.Text()));
                             isSuccess = true;
                         } else {
                             engine::PlatformLog::Error("WebException Message: " +
                                                        service.Mask(outcome.message));
                             engine::PlatformLog::Error(
                                 "WebException Status: " +
                                 std::string(device::FailureName(outcome.failure)));
                         }
                         if (model.OnResponse) {
                             model.OnResponse(isSuccess);
                         }
                         Release();
                     });
}

void net::RegisterNetworkCommands() {
    CommandRegistry::Register<NetworkGetJSONCommand>(NetworkGetJSONCommand::Row().name);
    CommandRegistry::Register<NetworkLoadFileCommand>(NetworkLoadFileCommand::Row().name);
    CommandRegistry::Register<NetworkLoadTextureCommand>(NetworkLoadTextureCommand::Row().name);
    CommandRegistry::Register<NetworkPostEmailCommand>("NetworkPostEmailCommand");
}

} // namespace app
