#pragma once
// Runs web downloads for the application: each request reports its progress every frame and
// hands the finished request (failed ones too) to its callback, on the main thread.
#include "app/net/NetworkRequest.hpp"
#include "app/net/NetworkTypes.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace app {

class INetworkService {
  public:
    using Callback = std::function<void(const std::shared_ptr<NetworkRequest>&)>;
    using ProgressCallback = std::function<void(float)>;

    virtual ~INetworkService() = default;
    // `headers` become the address's query, in order; `data` is not sent. Every request is a
    // GET: `method` and `useAPIKey` change nothing.
    virtual void SendRequest(std::string url, Callback callback, ProgressCallback progressCallback,
                             HTTPMethod method, std::shared_ptr<const nlohmann::json> data,
                             NetworkHeaders headers, bool useAPIKey, RequestType requestType) = 0;
    // Stops every running request; none of them calls back.
    virtual void AbortAllRequests() = 0;
};

} // namespace app
