/*
 * Runs one job at a time on a background thread while the caller of Run waits. Run stores the job
 * under mutex_ and wakes Loop, which sets job_ back to null when done; an exception from the job
 * travels back through failure_ and is rethrown to the caller.
 */
#include "engine/base/WorkerThread.hpp"

#include <utility>

namespace engine {

WorkerThread::~WorkerThread() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WorkerThread::Run(void (*job)(void*), void* context) {
    // A job that calls Run again is executed in place, since waiting for its own thread would
    // never end.
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
        job(context);
        return;
    }
    // Held until the job has finished, so a second caller cannot overwrite job_ meanwhile.
    std::lock_guard one(callers_);
    if (!thread_.joinable()) {
        thread_ = std::thread(&WorkerThread::Loop, this);
    }
    std::unique_lock lock(mutex_);
    job_ = job;
    context_ = context;
    wake_.notify_one();
    done_.wait(lock, [this] { return job_ == nullptr; });
    if (std::exception_ptr failure = std::exchange(failure_, nullptr)) {
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

void WorkerThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return job_ != nullptr || quit_; });
        // A null job here means quit_ woke the loop; a job still pending would be run first.
        if (job_ == nullptr) {
            return;
        }
        void (*job)(void*) = job_;
        void* context = context_;
        // Released during the job so that mutex_ is not held while outside code runs.
        lock.unlock();
        std::exception_ptr failure;
        try {
            job(context);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        job_ = nullptr;
        done_.notify_one();
    }
}

} // namespace engine
