#pragma once
// What the HTTP client is asked (one request) and what it answers (an outcome: the body, or why
// there is none). Plain values, safe to hand between threads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace device {

enum class HttpVerb { Get, Post };

struct HttpRequest {
    std::string url;
    HttpVerb verb = HttpVerb::Get;
    std::string body;        // sent with Post
    std::string contentType; // of the body
    long timeoutMs = 0;      // for the whole request; 0: none
    // A longer answer fails as TooLarge, so a server cannot fill the memory.
    size_t maxBytes = size_t{64} << 20;
    bool followRedirects = true; // to https addresses only

    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
};

enum class HttpFailure {
    None,
    BadAddress,
    NameNotResolved,
    ConnectionFailed,
    TimedOut,
    CertificateRejected, // unknown authority, expired, or issued for another host
    TlsHandshakeFailed,  // no common protocol version or cipher
    SendFailed,
    ReceiveFailed, // the connection broke, or the answer ended early
    HttpError,     // an answer outside 2xx
    TooLarge,
    Cancelled,
    Other,
};

std::string_view FailureName(HttpFailure failure);

struct HttpOutcome {
    HttpFailure failure = HttpFailure::None;
    // Why it failed, in words; empty on success. Never holds the address.
    std::string message;
    long status = 0; // the HTTP status, when an answer came
    std::vector<uint8_t> body;

    bool Ok() const { return failure == HttpFailure::None; }
    std::string Text() const { return std::string(body.begin(), body.end()); }
};

} // namespace device
