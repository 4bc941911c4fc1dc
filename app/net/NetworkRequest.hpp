#pragma once
// One request the network service runs: its download and, once that is over, the content its
// request type asks for (bytes, text, a texture, an audio clip or a bundle), or its error text.
// Shared between the service, which runs it, and the callback, which reads it. Main thread.
#include "app/net/NetworkTypes.hpp"

#include <memory>
#include <string>
#include <vector>

namespace device {
class HttpDownload;
}
namespace engine {
class AudioClip;
struct Texture;
} // namespace engine

namespace app {

class NetworkRequest {
  public:
    NetworkRequest(std::string url, RequestType type,
                   std::shared_ptr<device::HttpDownload> download);
    ~NetworkRequest();
    NetworkRequest(const NetworkRequest&) = delete;
    NetworkRequest& operator=(const NetworkRequest&) = delete;

    // The address as sent (escaped, with its query).
    const std::string& Url() const { return url_; }
    RequestType Type() const { return type_; }
    // The transfer is over: done, failed or disposed.
    bool IsDone() const;
    // 0 to 1; negative while the size is unknown.
    float DownloadProgress() const;
    // Empty unless the request failed (the transfer, the HTTP status or the decoding).
    const std::string& ErrorText() const { return error_; }
    long StatusCode() const { return status_; }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::shared_ptr<engine::Texture>& Texture() const { return texture_; }
    const std::shared_ptr<engine::AudioClip>& AudioClip() const { return audioClip_; }
    const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }

    // Takes the finished download's outcome and decodes the content; once.
    void Complete();
    // Aborts a running transfer and drops the content.
    void Dispose();
    bool IsDisposed() const { return disposed_; }

  private:
    void Decode();

    std::string url_;
    RequestType type_;
    std::shared_ptr<device::HttpDownload> download_;
    bool completed_ = false;
    bool disposed_ = false;
    std::string error_;
    long status_ = 0;
    std::vector<uint8_t> bytes_;
    std::shared_ptr<engine::Texture> texture_;
    std::shared_ptr<engine::AudioClip> audioClip_;
    std::shared_ptr<AssetBundle> bundle_;
};

} // namespace app
