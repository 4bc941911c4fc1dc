#pragma once
// The one INetworkService: every request gets a number and a routine on the executor that
// checks it at once and then every frame, reporting progress until it is over and then calling
// back. Made by the injection container; lives as long as the context. Main thread only.
#include "app/core/IExecutor.hpp"
#include "app/net/INetworkService.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

class InjectionBinder;

class NetworkService : public INetworkService {
  public:
    // Configuration: the content server's base address.
    static constexpr const char* ServerUrlSetting = "net.serverUrl";

    explicit NetworkService(InjectionBinder& injector);
    ~NetworkService() override;
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    IExecutor* Executor = nullptr;
    // The e-mail service's API token and address, from configuration (never logged).
    const std::string API_KEY_EMAIL;
    const std::string SERVER_EMAIL_URL;
    static inline bool USE_LOCAL_STREAMINGASSETS = true;
    static inline std::string serverurl;
    static constexpr const char* CONFIGURATION_FILENAME = "zentroconfig.json";
    std::vector<std::shared_ptr<NetworkRequest>> requests;
    std::map<int, engine::RoutineHandle> routines;
    engine::RoutineHandle request;
    int counter = 0;
    static constexpr int EscapeTreshold = 256;

    // Where packaged assets live while USE_LOCAL_STREAMINGASSETS, else serverurl.
    static std::string SERVER_URL();
    static void SetSERVER_URL(std::string value) { serverurl = std::move(value); }
    static std::string CONFIGURATION_FILENAME_URL() { return "zentro/zentroconfig.json"; }

    void SendRequest(std::string url, Callback callback, ProgressCallback progressCallback,
                     HTTPMethod method, std::shared_ptr<const nlohmann::json> data,
                     NetworkHeaders headers, bool useAPIKey, RequestType requestType) override;
    void AbortAllRequests() override;

    // The query of `data` ("?a=1&b=x%26y"), written to the log with its secrets masked.
    std::string BuildUrlEncodedPostData(const NetworkHeaders& data, bool useAPIKey) const;

  private:
    engine::Routine RequestRoutine(int number, std::string url, Callback callback,
                                   ProgressCallback progressCallback, NetworkHeaders headers,
                                   RequestType requestType);
    void Forget(const std::shared_ptr<NetworkRequest>& finished, int number);

    engine::World& world_;
};

} // namespace app
