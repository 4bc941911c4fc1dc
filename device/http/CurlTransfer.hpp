#pragma once
// One libcurl easy handle set up with the client's rules: certificate and host name checks on,
// TLS 1.2 or newer, http and https only (redirects to https only), the proxy the environment
// names, a user agent and a cap on the answer's size. Used by this folder's sources only.
#include "device/http/HttpTypes.hpp"

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <vector>

namespace device {

// The client's fixed rules for every request, read on the main thread.
struct HttpPolicy {
    std::string caFile; // trust only these authorities (PEM); empty: the system's store
    std::string userAgent;
};

class CurlTransfer {
  public:
    // `cancel`, when given, is polled during the transfer; setting it ends it as Cancelled.
    CurlTransfer(HttpRequest request, const HttpPolicy& policy,
                 const std::atomic<bool>* cancel = nullptr);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* Handle() const { return easy_; }
    const HttpRequest& Request() const { return request_; }
    // Received share of the body, 0 to 1; -1 while the size is not known.
    float Progress() const;
    // The outcome once curl reports `code` for this transfer; takes the body.
    HttpOutcome Finish(CURLcode code);

  private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

    HttpRequest request_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    const std::atomic<bool>* cancel_;
    std::vector<uint8_t> body_;
    bool tooLarge_ = false;
    curl_off_t total_ = 0;
    curl_off_t received_ = 0;
    char error_[CURL_ERROR_SIZE] = {};
};

// Once per process, before the first transfer (libcurl's global state is not thread-safe).
void InitCurlOnce();

} // namespace device
