#pragma once
// A thread that runs its owner's jobs one at a time while the owner waits. Work done inside
// libraries that allocate as they go (image processing) leaves the main thread, and the frame
// keeps its order exactly as if the work ran inline. Handing a job over allocates nothing.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace engine {

class WorkerThread {
  public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs job() on the worker (started on first use) and returns when it is done. An exception
    // the job throws is thrown here; a job run from the worker itself runs inline.
    template <typename F> void Run(F&& job) {
        using Job = std::remove_reference_t<F>;
        Run(&Invoke<Job>, const_cast<void*>(static_cast<const void*>(std::addressof(job))));
    }
    void Run(void (*job)(void*), void* context);

  private:
    template <typename Job> static void Invoke(void* job) { (*static_cast<Job*>(job))(); }
    void Loop();

    std::mutex callers_; // one job at a time when several threads hand work over
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    void (*job_)(void*) = nullptr;
    void* context_ = nullptr;
    bool quit_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace engine
