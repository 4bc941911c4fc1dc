#pragma once
// A film over everything else: full screen on black, at its own proportions, with its sound.
// With minimal controls a tap, a click, Escape or the back key stops it and a small hint says
// so; without controls it plays to its end. The movie's object goes away when the film ends.
//
//   auto movie = FullScreenMovie::Play(world, file, MovieControls::Minimal);
//   co_await WaitFor(*movie);   // ended, stopped by the user, or failed (movie->FailureText())
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class RawImage;
class RectTransform;
class VideoPlayer;
class World;

enum class MovieControls { Minimal, None };

// How a full-screen film went; done once its movie is gone.
class MoviePlayback : public AsyncOperation {
  public:
    bool IsDone() const override { return done_; }
    bool StoppedByUser() const { return stoppedByUser_; }
    bool Failed() const { return !failure_.empty(); }
    const std::string& FailureText() const { return failure_; }

  private:
    friend class FullScreenMovie;
    std::string failure_;
    bool done_ = false;
    bool stoppedByUser_ = false;
};

class FullScreenMovie : public Component {
  public:
    // Canvases draw in sorting order; the movie goes over every screen.
    static constexpr int SortingOrder = 32000;
    static constexpr const char* SkipHint = "Tap to skip";

    static std::shared_ptr<MoviePlayback> Play(World& world, std::filesystem::path file,
                                               MovieControls controls,
                                               std::filesystem::path library = {});

    MovieControls Controls() const { return controls_; }
    VideoPlayer* Player() const { return player_.Get(); }

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    bool UserStops() const;
    void Finish();

    std::shared_ptr<MoviePlayback> playback_;
    Ref<VideoPlayer> player_;
    Ref<RectTransform> picture_;
    MovieControls controls_ = MovieControls::Minimal;
    bool finished_ = false;
};

} // namespace engine
