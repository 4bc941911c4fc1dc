/*
 * Passes a download's outcome on to whoever made the record: results through its callback,
 * failures through the shared error handler and a log line. Handlers may be empty and are then
 * skipped. The Error methods differ in log, level and order; only the file record logs before
 * calling its handler.
 */
#include "app/net/RequestModels.hpp"

#include "app/core/Log.hpp"
#include "engine/base/PlatformLog.hpp"

namespace app {

std::string RequestModel::ErrorLine(const NetworkRequest& request) const {
    return URL + "\n" + request.ErrorText();
}

void RequestModel::CallErrorHandler(const NetworkRequest& request) const {
    if (errorHandler_) {
        errorHandler_(request.ErrorText());
    }
}

void JSONRequestModel::Error(const NetworkRequest& request) const {
    CallErrorHandler(request);
    engine::PlatformLog::Error(ErrorLine(request));
}

FileRequestModel::FileRequestModel(std::string url, FileHandler callback,
                                   ProgressHandler progressCallback,
                                   std::shared_ptr<const nlohmann::json> data,
                                   NetworkHeaders headers, TextHandler errorHandler, int priority)
    : RequestModel(std::move(url), std::move(data), std::move(headers), std::move(errorHandler)),
      priority(priority), callback_(std::move(callback)),
      progressCallback_(std::move(progressCallback)) {}

// The handler gets the record itself, not a constant view, so it may move rawFile out or call
// Dispose.
void FileRequestModel::Callback() {
    if (callback_) {
        callback_(*this);
    }
}

void FileRequestModel::ProgressCallback(float progress) {
    // Stored even without a handler, so the owner can read Progress at any time.
    Progress = progress;
    if (progressCallback_) {
        progressCallback_(progress);
    }
}

void FileRequestModel::Error(const NetworkRequest& request) const {
    engine::PlatformLog::Warn(ErrorLine(request));
    CallErrorHandler(request);
}

// Frees the record's own bytes only; www stays set.
void FileRequestModel::Dispose() {
    rawFile.clear();
    rawFile.shrink_to_fit();
}

void TextureRequestModel::Error(const NetworkRequest& request) const {
    CallErrorHandler(request);
    Log::Warning(ErrorLine(request));
}

void AssetRequestModel::Error(const NetworkRequest& request) const {
    CallErrorHandler(request);
    Log::Error(ErrorLine(request));
}

} // namespace app
