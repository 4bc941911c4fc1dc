/*
 * Passes pictures one way and used buffers the other, all under one mutex. The decoder calls
 * TakeSpare, then Push, and at the end Finish; the main thread calls Pop and GiveBack. room_ wakes
 * the decoder when a place frees up, ready_ wakes the main thread when a picture or the end
 * arrives.
 */
#include "engine/video/FrameQueue.hpp"

namespace engine {

bool FrameQueue::TakeSpare(FilmPicture& out) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return closed_ || queue_.size() < capacity_; });
    if (closed_) {
        return false;
    }
    out.time = 0;
    // With no spare, out.picture is left as it came and the caller has to size it.
    if (!spare_.empty()) {
        out.picture = std::move(spare_.back());
        spare_.pop_back();
    }
    return true;
}

void FrameQueue::Push(FilmPicture picture) {
    {
        std::lock_guard lock(mutex_);
        // Push doesn't check capacity_: the wait in TakeSpare has already made sure of the room. A
        // picture still being decoded when the queue closes is dropped here.
        if (closed_ || finished_) {
            return;
        }
        queue_.push_back(std::move(picture));
    }
    ready_.notify_one();
}

void FrameQueue::Finish(Status status) {
    {
        std::lock_guard lock(mutex_);
        // The first ending stands; later ones are ignored.
        if (finished_) {
            return;
        }
        finished_ = true;
        end_ = std::move(status);
    }
    ready_.notify_all();
}

FrameQueue::Next FrameQueue::Pop(FilmPicture& out, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, patience, [this] { return !queue_.empty() || finished_; })) {
        return Next::Late;
    }
    // Pictures still queued are handed out before the end or the failure is reported.
    if (queue_.empty()) {
        return end_ ? Next::End : Next::Failed;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    room_.notify_one();
    return Next::Picture;
}

void FrameQueue::GiveBack(FilmPicture picture) {
    std::lock_guard lock(mutex_);
    // NOTE: the decoder needs at most the queue's worth plus one it decodes into.
    if (spare_.size() <= capacity_) {
        spare_.push_back(std::move(picture.picture));
    }
}

void FrameQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    room_.notify_all();
    ready_.notify_all();
}

bool FrameQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

Status FrameQueue::EndStatus() const {
    std::lock_guard lock(mutex_);
    return end_;
}

size_t FrameQueue::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace engine
