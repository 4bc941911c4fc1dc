#pragma once
// The request records the network commands take as event data: where to download from, what
// to call with the result and what to call with an error. A requester keeps the record (as a
// std::shared_ptr payload, or a copy) and learns the outcome through its callbacks.
#include "app/net/NetworkRequest.hpp"
#include "app/net/NetworkTypes.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

using TextHandler = std::function<void(const std::string&)>;

// What every download record carries: the address, the pairs of its query, data that is not
// sent, and what to call with an error.
class RequestModel {
  public:
    std::string URL;
    NetworkHeaders Headers;
    std::shared_ptr<const nlohmann::json> Data;

  protected:
    RequestModel(std::string url, std::shared_ptr<const nlohmann::json> data,
                 NetworkHeaders headers, TextHandler errorHandler)
        : URL(std::move(url)), Headers(std::move(headers)), Data(std::move(data)),
          errorHandler_(std::move(errorHandler)) {}
    // The address, a line feed and the request's error text.
    std::string ErrorLine(const NetworkRequest& request) const;
    // The error handler, when there is one, with the request's error text.
    void CallErrorHandler(const NetworkRequest& request) const;

  private:
    TextHandler errorHandler_;
};

// A record whose download ends in one value, handed to its callback.
template <typename Value> class ValueRequestModel : public RequestModel {
  public:
    using Handler = std::function<void(const Value&)>;

    ValueRequestModel(std::string url, Handler callback,
                      std::shared_ptr<const nlohmann::json> data = {}, NetworkHeaders headers = {},
                      TextHandler errorHandler = {})
        : RequestModel(std::move(url), std::move(data), std::move(headers),
                       std::move(errorHandler)),
          callback_(std::move(callback)) {}

  protected:
    void Deliver(const Value& value) const {
        if (callback_) {
            callback_(value);
        }
    }

  private:
    Handler callback_;
};

class JSONRequestModel : public ValueRequestModel<std::string> {
  public:
    using ValueRequestModel::ValueRequestModel;

    std::string json;

    void SetJSON(std::string text) { json = std::move(text); }
    void Callback() const { Deliver(json); }
    // The error handler with the error text, then an error line in the engine's log.
    void Error(const NetworkRequest& request) const;
};

class FileRequestModel : public RequestModel {
  public:
    using FileHandler = std::function<void(FileRequestModel&)>;
    using ProgressHandler = std::function<void(float)>;

    FileRequestModel(std::string url, FileHandler callback, ProgressHandler progressCallback = {},
                     std::shared_ptr<const nlohmann::json> data = {}, NetworkHeaders headers = {},
                     TextHandler errorHandler = {}, int priority = 0);

    std::vector<uint8_t> rawFile;
    std::shared_ptr<NetworkRequest> www;
    float Progress = 0;
    int priority; // kept, not used

    void SetFile(std::vector<uint8_t> bytes) { rawFile = std::move(bytes); }
    void Callback();
    void ProgressCallback(float progress);
    // A warning line in the engine's log, then the error handler.
    void Error(const NetworkRequest& request) const;
    void Dispose();

  private:
    FileHandler callback_;
    ProgressHandler progressCallback_;
};

class TextureRequestModel : public ValueRequestModel<std::shared_ptr<engine::Texture>> {
  public:
    using TextureHandler = Handler;
    using ValueRequestModel::ValueRequestModel;

    std::shared_ptr<engine::Texture> texture;

    void SetTexture(std::shared_ptr<engine::Texture> value) { texture = std::move(value); }
    void Callback() const { Deliver(texture); }
    // The error handler, then a warning through Log.
    void Error(const NetworkRequest& request) const;
};

class AssetRequestModel : public ValueRequestModel<std::shared_ptr<AssetBundle>> {
  public:
    using AssetHandler = Handler;
    using ValueRequestModel::ValueRequestModel;

    std::shared_ptr<AssetBundle> asset;

    void SetFile(std::shared_ptr<AssetBundle> value) { asset = std::move(value); }
    void Callback() const { Deliver(asset); }
    // The error handler, then an error through Log.
    void Error(const NetworkRequest& request) const;
};

// A form to post: its pairs go in insertion order after the API token.
class EmailPostRequestModel {
  public:
    EmailPostRequestModel(std::string url, NetworkHeaders postData,
                          std::function<void(bool)> onResponse)
        : Url(std::move(url)), PostData(std::move(postData)), OnResponse(std::move(onResponse)) {}

    std::string Url;
    NetworkHeaders PostData;
    std::function<void(bool)> OnResponse;
};

} // namespace app
