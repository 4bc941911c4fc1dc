#include "app/net/RequestModels.hpp"

#include "app/core/Log.hpp"
#include "engine/base/PlatformLog.hpp"

namespace app {

std::string RequestModel::ErrorLine(const NetworkRequest& request) const {
    return URL + "\n" + request.ErrorText();
}

JSONRequestModel::JSONRequestModel(std::string url, TextHandler callback,
                                   std::shared_ptr<const nlohmann::json> data,
                                   NetworkHeaders headers, TextHandler errorHandler)
    : RequestModel(std::move(url), std::move(data), std::move(headers)),
      callback_(std::move(callback)), errorHandler_(std::move(errorHandler)) {}

void JSONRequestModel::Callback() const {
    if (callback_) {
        callback_(json);
    }
}

void JSONRequestModel::Error(const NetworkRequest& request) const {
    if (errorHandler_) {
        errorHandler_(request.ErrorText());
    }
    engine::PlatformLog::Error(ErrorLine(request));
}

FileRequestModel::FileRequestModel(std::string url, FileHandler callback,
                                   ProgressHandler progressCallback,
                                   std::shared_ptr<const nlohmann::json> data,
                                   NetworkHeaders headers, TextHandler errorHandler, int priority)
    : RequestModel(std::move(url), std::move(data), std::move(headers)), priority(priority),
      callback_(std::move(callback)), progressCallback_(std::move(progressCallback)),
      errorHandler_(std::move(errorHandler)) {}

void FileRequestModel::Callback() {
    if (callback_) {
        callback_(*this);
    }
}

void FileRequestModel::ProgressCallback(float progress) {
    Progress = progress;
    if (progressCallback_) {
        progressCallback_(progress);
    }
}

void FileRequestModel::Error(const NetworkRequest& request) const {
    engine::PlatformLog::Warn(ErrorLine(request));
    if (errorHandler_) {
        errorHandler_(request.ErrorText());
    }
}

void FileRequestModel::Dispose() {
    rawFile.clear();
    rawFile.shrink_to_fit();
}

TextureRequestModel::TextureRequestModel(std::string url, TextureHandler callback,
                                         std::shared_ptr<const nlohmann::json> data,
                                         NetworkHeaders headers, TextHandler errorHandler)
    : RequestModel(std::move(url), std::move(data), std::move(headers)),
      callback_(std::move(callback)), errorHandler_(std::move(errorHandler)) {}

void TextureRequestModel::Callback() const {
    if (callback_) {
        callback_(texture);
    }
}

void TextureRequestModel::Error(const NetworkRequest& request) const {
    if (errorHandler_) {
        errorHandler_(request.ErrorText());
    }
    Log::Warning(ErrorLine(request));
}

AssetRequestModel::AssetRequestModel(std::string url, AssetHandler callback,
                                     std::shared_ptr<const nlohmann::json> data,
                                     NetworkHeaders headers, TextHandler errorHandler)
    : RequestModel(std::move(url), std::move(data), std::move(headers)),
      callback_(std::move(callback)), errorHandler_(std::move(errorHandler)) {}

void AssetRequestModel::Callback() const {
    if (callback_) {
        callback_(asset);
    }
}

void AssetRequestModel::Error(const NetworkRequest& request) const {
    if (errorHandler_) {
        errorHandler_(request.ErrorText());
    }
    Log::Error(ErrorLine(request));
}

} // namespace app
