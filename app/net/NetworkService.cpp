/*
 * Gives every request a coroutine that polls its download once a frame and calls back when it is
 * over. SendRequest numbers the request and starts RequestRoutine, which builds the address,
 * starts the download, reports progress, completes the request, takes it off the lists and then
 * calls back. The requests list owns what is running and routines maps numbers to handles; both
 * must stay in step, and aborting or destroying the service empties both.
 */
#include "app/net/NetworkService.hpp"

#include "app/core/InjectionBinder.hpp"
#include "app/core/Log.hpp"
#include "app/net/EmailService.hpp"
#include "app/net/NetworkFileModel.hpp"
#include "app/net/RegisterTypes.hpp"
#include "app/net/UrlEscape.hpp"
#include "device/http/HttpClient.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace app {
namespace {

const engine::Config& ConfigOf(InjectionBinder& injector) {
    return injector.GetWorld()->GetService<engine::Config>();
}

std::string ProgressText(float progress) {
    char text[32];
    // %g keeps the text short: 0.5 prints as "0.5", not "0.500000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(progress));
    return text;
}

} // namespace

void net::RegisterNetworkService() {
    InjectionRegistry::Register<INetworkService, NetworkService>("NetworkService");
    engine::Config::Declare(NetworkService::ServerUrlSetting, engine::ConfigType::Text);
}

// Members are initialised in declaration order and world_ is declared last, so the earlier ones
// must read the configuration through the injector.
NetworkService::NetworkService(InjectionBinder& injector)
    : Executor(injector.Get<IExecutor>()),
      API_KEY_EMAIL(EmailService::Read(ConfigOf(injector)).apiToken),
      SERVER_EMAIL_URL(EmailService::Read(ConfigOf(injector)).Origin() +
                       "/api/apps/{0}/send_email.json"),
      world_(*injector.GetWorld()) {
    if (const auto& config = world_.GetService<engine::Config>(); config.Has(ServerUrlSetting)) {
        serverurl = config.GetString(ServerUrlSetting);
    }
    // The folder is a static shared by all file models, so none can build a full cache path before
    // this has run.
    NetworkFileModel::FILES_DIRECTORY =
        world_.GetService<engine::Application>().PersistentDataPath() + "/" +
        NetworkFileModel::FILES_SUB_DIRECTORY;
}

NetworkService::~NetworkService() {
    // exchange empties the member first, so a routine that removes itself while being stopped does
    // not alter the map being walked. Routines stop before requests are disposed: a disposed
    // request looks done with no error, and a routine still running would call back as if it had
    // succeeded.
    for (const auto& [number, handle] : std::exchange(routines, {})) {
        if (Executor) {
            Executor->StopExecution(handle);
        }
    }
    for (const auto& running : std::exchange(requests, {})) {
        running->Dispose();
    }
}

std::string NetworkService::SERVER_URL() {
    if (USE_LOCAL_STREAMINGASSETS) {
        // This is Android's address form for files packed inside the application's APK.
        return "jar:file://" + Log::ApplicationDataPath() + "!/assets/";
    }
    return serverurl;
}

// Whatever method is given, the request goes out as a GET with the headers as its query; method,
// data and useAPIKey have no effect here.
void NetworkService::SendRequest(std::string url, Callback callback,
                                 ProgressCallback progressCallback, HTTPMethod method,
                                 std::shared_ptr<const nlohmann::json> data, NetworkHeaders headers,
                                 bool useAPIKey, RequestType requestType) {
    (void)method;
    (void)data;
    (void)useAPIKey;
    if (!Executor || !callback) {
        Log::Error("NetworkService.SendRequest: no executor or no callback");
        return;
    }
    const int number = counter++;
    // NOTE: the routine's first step runs inside Execute and may already end it there.
    routines[number] = {};
    engine::RoutineHandle handle = Executor->Execute(
        RequestRoutine(number, std::move(url), std::move(callback), std::move(progressCallback),
                       std::move(headers), requestType));
    request = handle;
    // If the first step already finished the request, Forget has erased the entry. Storing the
    // handle regardless would put a finished routine back on the list.
    if (auto it = routines.find(number); it != routines.end()) {
        it->second = handle;
    }
}

// The parameters are taken by value because they live in the coroutine frame across frames;
// references could dangle after the first co_await.
engine::Routine NetworkService::RequestRoutine(int number, std::string url, Callback callback,
                                               ProgressCallback progressCallback,
                                               NetworkHeaders headers, RequestType requestType) {
    const std::string address = EscapeUriString(url) + BuildUrlEncodedPostData(headers, false);
    engine::PlatformLog::Info("url:: " + MaskAddress(address, API_KEY_EMAIL));
    auto download =
        world_.GetService<device::HttpClient>().StartDownload(device::HttpRequest::Get(address));
    auto created = std::make_shared<NetworkRequest>(address, requestType, std::move(download));
    requests.push_back(created);
    // Between frames the routine holds only a weak pointer, so taking a request off the list is
    // enough to end it, without a callback.
    const std::weak_ptr<NetworkRequest> weak = created;
    created.reset();
    float reported = -1;
    for (;;) {
        std::shared_ptr<NetworkRequest> running = weak.lock();
        if (!running) {
            routines.erase(number);
            co_return;
        }
        if (!running->IsDone()) {
            if (progressCallback) {
                const float progress = running->DownloadProgress();
                engine::PlatformLog::Info("downloadProgress " + ProgressText(progress));
                // Unknown size comes as a negative value and is shown as 0. Since reported starts
                // at -1, a download already done at the first look still gets its final 1.
                reported = std::max(progress, 0.0f);
                progressCallback(reported);
            }
            // Without this reset the suspended frame would keep the request alive after it was
            // dropped from the list.
            running.reset();
            co_await engine::NextFrame();
            continue;
        }
        // Complete sets the error text, so it must run before anything below reads it.
        running->Complete();
        // NOTE: a download seldom ends between two looks with all its bytes seen; the last
        // progress a finished download shows is 1.
        if (progressCallback && running->ErrorText().empty() && reported < 1) {
            engine::PlatformLog::Info("downloadProgress 1");
            progressCallback(1);
        }
        // NOTE: out of the lists before the callback, which may send again or abort all.
        Forget(running, number);
        // The local pointer keeps the request alive during the callback, now that the list no
        // longer does.
        callback(running);
        co_return;
    }
}

void NetworkService::Forget(const std::shared_ptr<NetworkRequest>& finished, int number) {
    requests.erase(std::remove(requests.begin(), requests.end(), finished), requests.end());
    routines.erase(number);
}

// Callers are not called back for aborted requests. The order, routines first and then requests,
// matters as it does in the destructor.
void NetworkService::AbortAllRequests() {
    Log::Warning("WARNING!!!!!!!!!! Aborting all requests, " + std::to_string(requests.size()));
    for (const auto& [number, handle] : std::exchange(routines, {})) {
        Executor->StopExecution(handle);
    }
    for (const auto& running : std::exchange(requests, {})) {
        running->Dispose();
    }
}

std::string NetworkService::BuildUrlEncodedPostData(const NetworkHeaders& data,
                                                    bool useAPIKey) const {
    (void)useAPIKey;
    std::string query = BuildQuery(data);
    if (!query.empty()) {
        engine::PlatformLog::Info(MaskAddress(query, API_KEY_EMAIL));
    }
    return query;
}

} // namespace app
