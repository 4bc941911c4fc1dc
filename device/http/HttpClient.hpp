#pragma once
// The HTTP(S) client of the application, on libcurl. Two ways to make a request:
// - downloads run on curl's multi interface, advanced once per frame on the main thread (the
//   Input phase), so their progress and completion are read there without any thread;
// - a blocking request runs on a worker thread of its own; the main thread reads its outcome
//   once it is done (a routine can wait for it).
// Every request checks the server's certificate and host name and speaks TLS 1.2 or newer.
// A world service: world.GetService<device::HttpClient>(). Main thread only, except where said.
#include "device/http/HttpTypes.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/World.hpp"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace device {

class CurlTransfer;
class HttpClient;
struct HttpPolicy;

// A running download. Dropping the last reference aborts it.
class HttpDownload {
  public:
    ~HttpDownload();
    HttpDownload(const HttpDownload&) = delete;
    HttpDownload& operator=(const HttpDownload&) = delete;

    const std::string& Url() const { return url_; }
    bool IsDone() const { return done_; }
    // The share of the body received, 0 to 1; -1 while its size is unknown; 1 once done well.
    float Progress() const;
    // Valid once done.
    const HttpOutcome& Outcome() const { return outcome_; }
    // Ends it at once as Cancelled; nothing more arrives.
    void Abort();

  private:
    friend class HttpClient;
    HttpDownload(std::string url, std::unique_ptr<CurlTransfer> transfer, HttpClient* owner);
    void Complete(HttpOutcome outcome);

    std::string url_;
    std::unique_ptr<CurlTransfer> transfer_;
    HttpClient* owner_;
    bool done_ = false;
    HttpOutcome outcome_;
};

// A blocking request on a worker thread; done when its outcome may be read.
class BackgroundRequest : public engine::AsyncOperation {
  public:
    bool IsDone() const override { return done_.load(std::memory_order_acquire); }
    // Valid once done.
    const HttpOutcome& Outcome() const { return outcome_; }
    // Asks the worker to give up; it ends soon as Cancelled.
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

  private:
    friend class HttpClient;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    HttpOutcome outcome_;
};

class HttpClient : public engine::Service, public engine::System {
  public:
    // Configuration: a PEM file of the only authorities to trust (the system's store when
    // unset). The proxy comes from the environment (https_proxy, no_proxy) as curl reads it.
    static constexpr const char* CaFileSetting = "http.caFile";
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();

    explicit HttpClient(engine::World& world);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Blocks the calling thread until the request is over.
    HttpOutcome Perform(const HttpRequest& request);

    std::shared_ptr<HttpDownload> StartDownload(HttpRequest request);
    // Moves every running download on as far as it can without waiting.
    void Poll();
    size_t RunningDownloads() const { return running_.size(); }

    std::shared_ptr<BackgroundRequest> StartInBackground(HttpRequest request);
    // Waits until every worker started so far has finished (tests, shutting down).
    void WaitForBackground();
    size_t RunningWorkers() const;

    void RunPhase(engine::FramePhase phase) override;

    // "picturebook/<version>".
    const std::string& UserAgent() const { return userAgent_; }

  private:
    friend class HttpDownload;
    HttpPolicy Policy() const;
    void Forget(HttpDownload& download);
    void ReapWorkers(bool all);

    struct Worker {
        std::thread thread;
        std::shared_ptr<BackgroundRequest> request;
    };

    engine::World& world_;
    std::string userAgent_;
    void* multi_ = nullptr; // CURLM*, kept out of this header
    std::vector<HttpDownload*> running_;
    std::vector<Worker> workers_;
};

} // namespace device
