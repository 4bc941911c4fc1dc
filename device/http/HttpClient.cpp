/*
 * Runs requests in three ways: blocking on the calling thread, as downloads on one curl multi
 * handle, and on a worker thread per background request. In each Input phase RunPhase moves the
 * downloads on and joins the workers that are done. Callers own the downloads while running_ holds
 * plain pointers, so a download ends through Complete, which has the client forget it first. A
 * worker shares only its BackgroundRequest with the main thread and publishes the outcome through
 * done_.
 */
#include "device/http/HttpClient.hpp"

#include "device/http/CurlTransfer.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"

#include <algorithm>

namespace device {
namespace {

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Uses its arguments and no client state, which lets a worker thread call it. The transfer works
// on its own copy of the request.
HttpOutcome Run(const HttpRequest& request, const HttpPolicy& policy,
                const std::atomic<bool>* cancel) {
    CurlTransfer transfer(request, policy, cancel);
    if (!transfer.Handle()) {
        return transfer.Finish(CURLE_FAILED_INIT);
    }
    return transfer.Finish(curl_easy_perform(transfer.Handle()));
}

} // namespace

HttpDownload::HttpDownload(std::string url, std::unique_ptr<CurlTransfer> transfer,
                           HttpClient* owner)
    : url_(std::move(url)), transfer_(std::move(transfer)), owner_(owner) {}

// Takes a running download out of the multi handle and out of running_, so neither keeps a pointer
// to a dead object.
HttpDownload::~HttpDownload() {
    Abort();
}

float HttpDownload::Progress() const {
    if (done_) {
        // Complete has released the transfer by now, so the answer comes from the outcome.
        return outcome_.Ok() ? 1.0f : -1.0f;
    }
    return transfer_ ? transfer_->Progress() : -1.0f;
}

void HttpDownload::Abort() {
    if (done_) {
        return;
    }
    HttpOutcome aborted;
    aborted.failure = HttpFailure::Cancelled;
    aborted.message = "the download was aborted";
    Complete(std::move(aborted));
}

// The order matters: Forget needs the transfer's handle to take it off the multi handle, and that
// must happen before the reset destroys the handle.
void HttpDownload::Complete(HttpOutcome outcome) {
    if (owner_) {
        owner_->Forget(*this);
        owner_ = nullptr;
    }
    transfer_.reset();
    outcome_ = std::move(outcome);
    done_ = true;
}

HttpClient::HttpClient(engine::World& world)
    : world_(world),
      userAgent_("picturebook/" + world.GetService<engine::Application>().Version()) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    world_.AddSystem(this);
}

HttpClient::~HttpClient() {
    world_.RemoveSystem(this);
    // All workers are told to stop before the first join, so they wind down together and not one
    // after another.
    for (const Worker& w : workers_) {
        w.request->Cancel();
    }
    ReapWorkers(true);
    // Aborting a download makes it forget itself, which shrinks the list.
    while (!running_.empty()) {
        running_.back()->Abort();
    }
    // Comes last, when no easy handle is attached any more. Downloads that callers still hold are
    // done and have no owner.
    curl_multi_cleanup(Multi(multi_));
}

HttpPolicy HttpClient::Policy() const {
    return {world_.GetService<engine::Config>().GetString(CaFileSetting), userAgent_};
}

HttpOutcome HttpClient::Perform(const HttpRequest& request) {
    return Run(request, Policy(), nullptr);
}

std::shared_ptr<HttpDownload> HttpClient::StartDownload(HttpRequest request) {
    std::string url = request.url;
    auto transfer = std::make_unique<CurlTransfer>(std::move(request), Policy());
    CURL* easy = transfer->Handle();
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<HttpDownload> download(
        new HttpDownload(std::move(url), std::move(transfer), this));
    // A download that could not start is returned already done, with its failure, and not as null.
    // It was never registered, so clearing the owner makes Complete skip Forget.
    if (!easy || curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        download->owner_ = nullptr;
        download->Complete(download->transfer_->Finish(CURLE_FAILED_INIT));
        return download;
    }
    // Lets Poll find the download from the handle in curl's message.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, download.get());
    running_.push_back(download.get());
    return download;
}

void HttpClient::Forget(HttpDownload& download) {
    if (download.transfer_ && download.transfer_->Handle()) {
        curl_multi_remove_handle(Multi(multi_), download.transfer_->Handle());
    }
    running_.erase(std::remove(running_.begin(), running_.end(), &download), running_.end());
}

// One step without waiting: curl moves the transfers on, then each finished one is completed. The
// two counters are there because curl asks for them; completion is read from the messages.
void HttpClient::Poll() {
    if (running_.empty()) {
        return;
    }
    int still = 0;
    curl_multi_perform(Multi(multi_), &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        void* owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* download = static_cast<HttpDownload*>(owner);
        if (download && !download->done_) {
            // NOTE: the message dies with its handle, so the code is read first.
            const CURLcode code = msg->data.result;
            download->Complete(download->transfer_->Finish(code));
        }
    }
}

// The thread holds its own reference to the request object, so a caller may drop theirs while it
// runs; that does not cancel it. The outcome is written before the release store to done_, so
// whoever sees IsDone true also sees the whole outcome.
std::shared_ptr<BackgroundRequest> HttpClient::StartInBackground(HttpRequest request) {
    ReapWorkers(false);
    auto background = std::make_shared<BackgroundRequest>();
    // NOTE: the policy is read here, on the main thread; the configuration is not thread-safe.
    std::thread thread([background, request = std::move(request), policy = Policy()] {
        background->outcome_ = Run(request, policy, &background->cancel_);
        background->done_.store(true, std::memory_order_release);
    });
    workers_.push_back({std::move(thread), background});
    return background;
}

void HttpClient::WaitForBackground() {
    ReapWorkers(true);
}

// May be less than workers_.size(), as finished workers stay listed until they are joined.
size_t HttpClient::RunningWorkers() const {
    return static_cast<size_t>(std::count_if(workers_.begin(), workers_.end(),
                                             [](const Worker& w) { return !w.request->IsDone(); }));
}

// Joins and removes the finished workers, or waits for every one when `all` is set. A std::thread
// must be joined before it is destroyed or assigned over, or the program terminates, so the
// predicate joins each worker it gives up for removal. For a worker that is done the join is
// short, since setting done_ is its last step.
void HttpClient::ReapWorkers(bool all) {
    auto finished = [all](Worker& w) {
        if (!all && !w.request->IsDone()) {
            return false;
        }
        w.thread.join();
        return true;
    };
    workers_.erase(std::remove_if(workers_.begin(), workers_.end(), finished), workers_.end());
}

void HttpClient::RunPhase(engine::FramePhase phase) {
    if (phase == engine::FramePhase::Input) {
        Poll();
        ReapWorkers(false);
    }
}

void HttpClient::DeclareKeys() {
    engine::Config::Declare(CaFileSetting, engine::ConfigType::Text);
}

} // namespace device
