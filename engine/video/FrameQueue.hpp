#pragma once
// The hand-over of decoded pictures from a decoding thread to the main thread: at most
// `capacity` pictures wait to be taken; the decoder waits while the queue is full, the main
// thread waits for the picture it needs. Buffers the main thread is done with come back and are
// decoded into again, so steady playback allocates nothing.
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace engine {

struct FilmPicture {
    double time = 0; // seconds from the film's start
    Texture picture; // RGB24
};

class FrameQueue {
  public:
    explicit FrameQueue(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // --- the decoding thread ---
    // A buffer to decode into (a recycled one when there is one); waits while the queue is
    // full. False once the queue is closed.
    bool TakeSpare(FilmPicture& out);
    void Push(FilmPicture picture);
    // No more pictures: the film ended (success) or failed.
    void Finish(Status status);

    // --- the main thread ---
    enum class Next { Picture, End, Failed, Late };
    // Waits for the next picture, the end, or at most `patience` (then Late, which only a
    // stalled decoder gives).
    Next Pop(FilmPicture& out, std::chrono::milliseconds patience);
    void GiveBack(FilmPicture picture);
    // Stops the decoder: its waits end and it pushes nothing more.
    void Close();
    bool Closed() const;
    // Why the film ended (Next::End or Next::Failed, once every picture was taken).
    Status EndStatus() const;
    size_t Capacity() const { return capacity_; }
    size_t Waiting() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::deque<FilmPicture> queue_;
    std::vector<Texture> spare_;
    const size_t capacity_;
    Status end_;
    bool finished_ = false;
    bool closed_ = false;
};

} // namespace engine
