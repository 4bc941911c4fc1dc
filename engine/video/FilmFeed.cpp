/*
 * Runs the decoding thread and the main thread's side of the hand-over. Run passes on the opening
 * result first, through open_ under openMutex_, and then the pictures, through the queue.
 * WaitOpened and Next collect them with bounded waits. Errors cross between the threads as
 * results, and a failed opening is put on both paths.
 */
#include "engine/video/FilmFeed.hpp"

#include <algorithm>
#include <cmath>
#include <pthread.h>

namespace engine {

Vec2 FitInside(Vec2 size, Vec2 box) {
    if (size.x <= 0 || size.y <= 0) {
        return {};
    }
    if (box.x <= 0 || box.y <= 0) {
        return size;
    }
    // The tighter side decides the scale: 1920 x 1080 in a 540 x 960 box gives min(0.281, 0.889),
    // so 540 x 304 after rounding. The floor of 1 keeps a very thin picture from rounding away to
    // nothing.
    float k = std::min(box.x / size.x, box.y / size.y);
    return {std::max(1.0f, std::round(size.x * k)), std::max(1.0f, std::round(size.y * k))};
}

// thread_ is declared last, so the queue, mutex and flags that Run uses exist before the thread
// starts.
FilmFeed::FilmFeed(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(std::move(options)), queue_(options_.queuedPictures),
      thread_([this] { Run(); }) {}

FilmFeed::~FilmFeed() {
    // Closing comes before joining: the decoder may be waiting for room in TakeSpare, and the join
    // would then never return.
    queue_.Close();
    thread_.join();
}

void FilmFeed::Run() {
    // Named, so its share of the processor can be read per thread (top -H, /proc).
    pthread_setname_np(pthread_self(), "film decoder");
    auto publish = [this](Result<Opened> result) {
        {
            std::lock_guard lock(openMutex_);
            open_.emplace(std::move(result));
        }
        opened_.notify_all();
    };
    auto reader = OpenFilm(file_, options_.library);
    if (!reader) {
        // The queue is finished before the error is published, so once WaitOpened has reported it,
        // Next fails with the same text instead of waiting.
        queue_.Finish(Error{reader.ErrorText()});
        publish(Error{reader.ErrorText()});
        return;
    }
    FilmReader& film = *reader.Value();
    Opened opened{film.Info(), {}};
    if (opened.info.hasSound && options_.soundRate > 0) {
        auto sound = film.ReadSound(options_.soundRate);
        if (!sound) {
            queue_.Finish(Error{sound.ErrorText()});
            publish(Error{sound.ErrorText()});
            return;
        }
        opened.sound = std::move(sound.Value());
    }
    const Vec2 size =
        FitInside({static_cast<float>(opened.info.width), static_cast<float>(opened.info.height)},
                  options_.fitInside);
    const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
    // Published before the first picture is decoded, so the main thread can go on while the queue
    // fills.
    publish(std::move(opened));

    long pictures = 0;
    for (;;) {
        FilmPicture next;
        if (!queue_.TakeSpare(next)) {
            return; // closed
        }
        // A recycled buffer already has this size; a new one is allocated here.
        if (next.picture.width != width || next.picture.height != height) {
            next.picture = Texture(width, height, PixelFormat::RGB24);
        }
        auto decoded = film.NextPicture(next.picture, next.time);
        if (!decoded) {
            queue_.Finish(Error{decoded.ErrorText()});
            return;
        }
        if (!decoded.Value()) {
            queue_.Finish(pictures > 0
                              ? Status::Success()
                              : Status(Error{"film " + file_.string() + " has no pictures"}));
            return;
        }
        queue_.Push(std::move(next));
        ++pictures;
    }
}

Result<FilmFeed::Opened> FilmFeed::WaitOpened() {
    std::unique_lock lock(openMutex_);
    if (!opened_.wait_for(lock, options_.patience, [this] { return open_.has_value(); })) {
        return Error{"film " + file_.string() + " did not open in time"};
    }
    // The result was moved out by the first call, so a second one gets an error, not an emptied
    // sound track.
    if (openTaken_) {
        return Error{"film " + file_.string() + ": opened once already"};
    }
    openTaken_ = true;
    return std::move(*open_);
}

Result<bool> FilmFeed::Next(FilmPicture& out) {
    switch (queue_.Pop(out, options_.patience)) {
    case FrameQueue::Next::Picture:
        return true;
    case FrameQueue::Next::End:
        return false;
    case FrameQueue::Next::Failed:
        return Error{queue_.EndStatus().ErrorText()};
    case FrameQueue::Next::Late:
        break;
    }
    return Error{"film " + file_.string() + " stalled: no picture for " +
                 std::to_string(options_.patience.count()) + " ms"};
}

} // namespace engine
