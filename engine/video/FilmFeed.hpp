#pragma once
// A film decoded on a thread of its own: the thread opens the film (loading the film library
// the first time), decodes the whole sound track, then decodes pictures into a bounded queue
// for the main thread. Every call here is for the main thread; the waits are bounded, so a
// decoder that stops answering shows up as a failure, never a hang.
#include "engine/base/Math.hpp"
#include "engine/video/Film.hpp"
#include "engine/video/FrameQueue.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

// The size a picture of `size` is shown at inside `box`: as large as fits, at its own
// proportions, in whole pixels (the size itself for an empty box).
Vec2 FitInside(Vec2 size, Vec2 box);

class FilmFeed {
  public:
    struct Options {
        Vec2 fitInside{};      // pictures are scaled to fit this box (0 x 0: their own size)
        int soundRate = 48000; // stereo sound at this rate; 0 for none
        size_t queuedPictures = 3;
        std::chrono::milliseconds patience{10000}; // the longest a wait for the decoder lasts
        std::filesystem::path library = DefaultFilmLibrary();
    };
    struct Opened {
        FilmInfo info;
        std::vector<float> sound; // interleaved stereo at Options::soundRate
    };

    FilmFeed(std::filesystem::path file, Options options);
    // Stops the thread and waits for it.
    ~FilmFeed();
    FilmFeed(const FilmFeed&) = delete;
    FilmFeed& operator=(const FilmFeed&) = delete;

    // Waits until the film is open and its sound decoded; the sound is handed over once.
    Result<Opened> WaitOpened();
    // The next picture in showing order (true), the end (false) or why there is none.
    Result<bool> Next(FilmPicture& out);
    // A picture the caller is done with, for the decoder to fill again.
    void GiveBack(FilmPicture picture) { queue_.GiveBack(std::move(picture)); }
    // Pictures decoded and waiting (tests).
    size_t Waiting() const { return queue_.Waiting(); }

  private:
    void Run();

    std::filesystem::path file_;
    Options options_;
    FrameQueue queue_;
    std::mutex openMutex_;
    std::condition_variable opened_;
    std::optional<Result<Opened>> open_;
    bool openTaken_ = false;
    std::thread thread_;
};

} // namespace engine
