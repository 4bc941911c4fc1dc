/*
 * Carries one download from transfer to decoded content. The owner polls IsDone, then calls
 * Complete, which copies the outcome out of the download, lets the download go and decodes by
 * request type. Failures of any stage end up in the one error text, so readers check that first.
 * Dispose can come at any point and makes a later Complete do nothing.
 */
#include "app/net/NetworkRequest.hpp"

#include "device/http/HttpClient.hpp"
#include "engine/assets/JpegReader.hpp"
#include "engine/audio/AudioClip.hpp"

namespace app {
namespace {

// The last part of the address's path, for naming what was downloaded.
std::string NameOf(const std::string& url) {
    // "dir/pic.png?v=2" gives "pic.png". Without a slash, npos + 1 wraps to 0 and the whole path
    // is the name.
    std::string path = url.substr(0, url.find_first_of("?#"));
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

NetworkRequest::NetworkRequest(std::string url, RequestType type,
                               std::shared_ptr<device::HttpDownload> download)
    : url_(std::move(url)), type_(type), download_(std::move(download)) {}

NetworkRequest::~NetworkRequest() = default;

bool NetworkRequest::IsDone() const {
    // A request without a download counts as done, so polling ends and Complete can set its error.
    return disposed_ || completed_ || !download_ || download_->IsDone();
}

float NetworkRequest::DownloadProgress() const {
    if (completed_) {
        return error_.empty() ? 1.0f : -1.0f;
    }
    return download_ && !disposed_ ? download_->Progress() : -1.0f;
}

void NetworkRequest::Complete() {
    if (completed_ || disposed_) {
        return;
    }
    completed_ = true;
    if (!download_ || !download_->IsDone()) {
        error_ = "the request did not finish";
        return;
    }
    // The outcome may live inside the download, so status, message and body are copied before
    // download_ is reset.
    const device::HttpOutcome& outcome = download_->Outcome();
    status_ = outcome.status;
    if (!outcome.Ok()) {
        error_ = outcome.message;
        download_.reset();
        return;
    }
    bytes_ = outcome.body;
    download_.reset();
    Decode();
}

void NetworkRequest::Decode() {
    switch (type_) {
    case RequestType::RT_GetTexture: {
        auto image = engine::DecodeImage(bytes_.data(), bytes_.size());
        if (!image) {
            // The status code and raw bytes stay readable after a decoding error; only error_
            // marks the failure.
            error_ = "the texture cannot be read: " + image.ErrorText();
            return;
        }
        texture_ = std::move(image.Value());
        texture_->name = NameOf(url_);
        return;
    }
    case RequestType::RT_GetAudioClip: {
        auto clip = engine::AudioClip::Decode(bytes_, NameOf(url_));
        if (!clip) {
            error_ = "the audio clip cannot be read: " + clip.ErrorText();
            return;
        }
        audioClip_ = std::move(clip.Value());
        return;
    }
    case RequestType::RT_GetAssetBundle:
        bundle_ = std::make_shared<AssetBundle>(AssetBundle{NameOf(url_), bytes_});
        return;
    case RequestType::RT_Get:
    default:
        return;
    }
}

void NetworkRequest::Dispose() {
    if (download_) {
        download_->Abort();
        download_.reset();
    }
    disposed_ = true;
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back. The error text and
    // status survive.
    bytes_.clear();
    bytes_.shrink_to_fit();
    texture_.reset();
    audioClip_.reset();
    bundle_.reset();
}

} // namespace app
