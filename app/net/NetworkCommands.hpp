#pragma once
// The network commands: three downloads through INetworkService and a form post. Each takes its
// request record as event data (the record, or a std::shared_ptr to it), fills it with the
// result and calls the record's callbacks. The binding table binds none of them to an event.
#include "app/core/BaseCommand.hpp"
#include "app/net/INetworkService.hpp"
#include "app/net/RequestModels.hpp"

#include <string_view>

namespace app {

// What sets the three downloads apart, one row per command.
struct NetworkDownloadRow {
    std::string_view name;
    bool useAPIKey;
    RequestType requestType;
    std::string_view wrongData; // logged when the event's data is not the command's record
};

template <typename Model> class NetworkDownloadCommand : public BaseCommand {
  public:
    INetworkService* networkService = nullptr;
    Model* request = nullptr;

    void Execute() override;
    static const NetworkDownloadRow& Row();

  protected:
    void Inject(InjectionBinder& injector) override;
    void SendRequest();
    virtual void OnResponse(const std::shared_ptr<NetworkRequest>& www);
    void ShowProgress(float progress);
};

template <> const NetworkDownloadRow& NetworkDownloadCommand<JSONRequestModel>::Row();
template <> const NetworkDownloadRow& NetworkDownloadCommand<FileRequestModel>::Row();
template <> const NetworkDownloadRow& NetworkDownloadCommand<TextureRequestModel>::Row();

using NetworkGetJSONCommand = NetworkDownloadCommand<JSONRequestModel>;
using NetworkLoadTextureCommand = NetworkDownloadCommand<TextureRequestModel>;

// Tries a file up to five times in all, at once after each failure.
class NetworkLoadFileCommand : public NetworkDownloadCommand<FileRequestModel> {
  public:
    static constexpr int Attempts = 5;
    int errorCounter = Attempts;
    float startRequestTime = 0; // seconds since start-up

    void Execute() override;

  protected:
    void OnResponse(const std::shared_ptr<NetworkRequest>& www) override;
};

// Posts an EmailPostRequestModel's pairs, after the API token, as a form; the request runs off
// the main thread and the record hears the outcome on it.
class NetworkPostEmailCommand : public BaseCommand {
  public:
    bool isSuccess = false;
    static constexpr int EscapeTreshold = 256;

    void Execute() override;
    // "api_token=<token>&k1=v1&k2=v2", keys and values escaped.
    static std::string BuildUrlEncodedPostData(std::string_view apiToken,
                                               const NetworkHeaders& data);
};

} // namespace app
