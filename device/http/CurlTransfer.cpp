/*
 * Sets up one libcurl easy handle from a request and the policy, gathers the answer through
 * callbacks and turns curl's result into an HttpOutcome. The caller drives the handle, by
 * curl_easy_perform or a multi handle, and then calls Finish with the code curl reported.
 * Meanwhile curl calls OnData and OnProgress with this object, and they fill the body, the size
 * flag and the counters that Progress and Finish read. The handle keeps pointers into the object,
 * so the object must stay in place until the transfer is over.
 */
#include "device/http/CurlTransfer.hpp"

#include <array>
#include <mutex>
#include <utility>

namespace device {
namespace {

// CURLE_WRITE_ERROR, which curl reports when OnData refuses a chunk, has no case here, because
// Finish looks at tooLarge_ first.
HttpFailure FailureOf(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpFailure::BadAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpFailure::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::ConnectionFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpFailure::CertificateRejected;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
        return HttpFailure::TlsHandshakeFailed;
    case CURLE_SEND_ERROR:
        return HttpFailure::SendFailed;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpFailure::ReceiveFailed;
    // Curl's own size check can refuse an announced length before OnData sees a byte; tooLarge_ is
    // false then.
    case CURLE_FILESIZE_EXCEEDED:
        return HttpFailure::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpFailure::Cancelled;
    default:
        return HttpFailure::Other;
    }
}

// 404 gives "the server answered with HTTP status 404 (Not Found)"; a status outside the table,
// such as 418, gives the number alone.
std::string StatusMessage(long status) {
    static constexpr std::array<std::pair<long, const char*>, 12> reasons = {{
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {408, "Request Timeout"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    }};
    std::string text = "the server answered with HTTP status " + std::to_string(status);
    for (const auto& [code, reason] : reasons) {
        if (code == status) {
            text += std::string(" (") + reason + ")";
        }
    }
    return text;
}

} // namespace

void InitCurlOnce() {
    // Threads that arrive during the first call wait until it has finished, so none goes on with
    // curl half set up.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::CurlTransfer(HttpRequest request, const HttpPolicy& policy,
                           const std::atomic<bool>* cancel)
    : request_(std::move(request)), easy_(curl_easy_init()), cancel_(cancel) {
    if (!easy_) {
        return;
    }
    // The parameter has been moved from, so the options below read the member.
    curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
    // Keeps curl from using signals for its timeouts, which would be unsafe with transfers on
    // worker threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // NOTE: a redirect may not take an https request off TLS.
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // With a file given, the default authority directory is switched off too; otherwise its
    // certificates could be trusted as well.
    if (!policy.caFile.empty()) {
        curl_easy_setopt(easy_, CURLOPT_CAINFO, policy.caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, policy.userAgent.c_str());
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    // Connecting may take 30 seconds at most, even when timeoutMs is 0 and the whole request has
    // no limit.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    if (request_.timeoutMs > 0) {
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, request_.timeoutMs);
    }
    // This covers lengths the server announces; OnData enforces the same cap on what really
    // arrives.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBytes));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnData);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // Curl leaves the progress callback off by default, and without it neither cancelling nor
    // Progress would work.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    if (request_.verb == HttpVerb::Post) {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        // Curl does not copy these bytes, so request_.body must stay unchanged during the
        // transfer. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_.body.size()));
        if (!request_.contentType.empty()) {
            std::string header = "Content-Type: " + request_.contentType;
            headers_ = curl_slist_append(headers_, header.c_str());
            // Curl keeps only the pointer to the list, so it is freed in the destructor, after the
            // handle.
            curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        }
    }
}

CurlTransfer::~CurlTransfer() {
    if (easy_) {
        curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(headers_);
}

float CurlTransfer::Progress() const {
    // The total is 0 until curl knows the answer's length. With 512 of 2048 bytes received the
    // result below is 0.25.
    if (total_ <= 0) {
        return -1.0f;
    }
    return static_cast<float>(static_cast<double>(received_) / static_cast<double>(total_));
}

// Appends one chunk, or refuses it whole when it would pass the cap. With maxBytes 100 and 90
// bytes held, a chunk of 20 makes 110 and is refused, while a chunk of 10 still fits. Returning
// anything but n makes curl end the transfer.
size_t CurlTransfer::OnData(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    if (t.body_.size() + n > t.request_.maxBytes) {
        t.tooLarge_ = true;
        return 0; // ends the transfer with a write error
    }
    t.body_.insert(t.body_.end(), data, data + n);
    return n;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which FailureOf maps to
// Cancelled. Relaxed order is enough, as the flag guards no other data.
int CurlTransfer::OnProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& t = *static_cast<CurlTransfer*>(self);
    t.total_ = total;
    t.received_ = now;
    return t.cancel_ && t.cancel_->load(std::memory_order_relaxed) ? 1 : 0;
}

// Needs a transfer that is over, and is meant to be called once, since it moves the body out. An
// answer outside 2xx is CURLE_OK to curl, so it becomes HttpError here and keeps its body. When
// curl itself fails, the partial body is left out of the outcome.
HttpOutcome CurlTransfer::Finish(CURLcode code) {
    HttpOutcome out;
    if (!easy_) {
        out.failure = HttpFailure::Other;
        out.message = "the HTTP client could not be set up";
        return out;
    }
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &out.status);
    if (code == CURLE_OK && out.status >= 200 && out.status < 300) {
        out.body = std::move(body_);
        return out;
    }
    if (code == CURLE_OK) {
        out.failure = HttpFailure::HttpError;
        out.message = StatusMessage(out.status);
        out.body = std::move(body_);
        return out;
    }
    // The flag goes before the code: a chunk refused by OnData reaches this point as a write
    // error, which FailureOf would call Other.
    out.failure = tooLarge_ ? HttpFailure::TooLarge : FailureOf(code);
    if (tooLarge_) {
        out.message = "the answer is longer than " + std::to_string(request_.maxBytes) + " bytes";
    } else if (out.failure == HttpFailure::Cancelled) {
        out.message = "the request was cancelled";
    } else {
        out.message = error_[0] != '\0' ? std::string(error_) : curl_easy_strerror(code);
    }
    return out;
}

std::string_view FailureName(HttpFailure failure) {
    // Indexed by the enum's value, so the order must match HttpFailure: TimedOut is 4 and names[4]
    // is "TimedOut". A new enumerator needs its name at the same position.
    static constexpr std::array<std::string_view, 13> names = {
        "None",          "BadAddress",          "NameNotResolved",    "ConnectionFailed",
        "TimedOut",      "CertificateRejected", "TlsHandshakeFailed", "SendFailed",
        "ReceiveFailed", "HttpError",           "TooLarge",           "Cancelled",
        "Other"};
    return names[static_cast<size_t>(failure)];
}

} // namespace device
