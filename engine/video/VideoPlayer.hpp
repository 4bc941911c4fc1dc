#pragma once
// Plays a film on its scene object: pictures into a texture (for a RawImage), sound through an
// AudioSource it adds beside itself. Decoding runs on a thread of its own (FilmFeed); the
// pictures are handed over in Update on the main thread.
//
// The film's clock is the world's unscaled clock from the frame Play was called in: the mixer
// renders sound on that clock, so pictures and sound stay together, in real time in the window
// and step by step in headless runs. Update takes every picture whose time has come; when the
// next one is not decoded yet it waits for it, so what a frame shows never depends on how fast
// the decoder ran.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/video/FilmFeed.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class AudioSource;

class VideoPlayer : public Component {
  public:
    enum class State { Idle, Opening, Playing, Ended, Stopped, Failed };

    // Starts the film; the pictures are scaled to fit `fitInside` (0 x 0: their own size).
    // A film that cannot be played ends in Failed, with the reason in FailureText().
    void Play(std::filesystem::path file, Vec2 fitInside = {});
    void Stop();
    State GetState() const { return state_; }
    // From Play until the film has ended, failed or was stopped.
    bool IsPlaying() const { return state_ == State::Opening || state_ == State::Playing; }
    const std::string& FailureText() const { return failure_; }

    // The picture for the film's current time (RGB24, black until the first one).
    const std::shared_ptr<Texture>& Picture() const { return picture_; }
    const FilmInfo& Info() const { return info_; }
    // Seconds of the film played.
    double Time() const;
    // Where the film ends: its last picture's time and length, or its sound's end if later.
    double Length() const;
    // Pictures taken so far, and those of them replaced within the same frame (never seen).
    long PicturesShown() const { return shown_; }
    long PicturesDropped() const { return dropped_; }
    // Seconds of decoded sound (0 without sound).
    double SoundLength() const { return soundLength_; }
    AudioSource* Sound() const { return sound_.Get(); }

    // Where the film library is loaded from (tests).
    std::filesystem::path library = DefaultFilmLibrary();

  protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Begin();
    void TakePictures();
    void Show(FilmPicture& next);
    void End(State state, std::string why = {});

    std::filesystem::path file_;
    std::unique_ptr<FilmFeed> feed_;
    std::shared_ptr<Texture> picture_ = std::make_shared<Texture>();
    FilmInfo info_;
    FilmPicture next_;
    Ref<AudioSource> sound_;
    std::string failure_;
    State state_ = State::Idle;
    double start_ = 0;        // unscaled world time of the film's start
    double lastPicture_ = -1; // time of the last picture shown
    double soundLength_ = 0;
    long shown_ = 0;
    long dropped_ = 0;
    bool haveNext_ = false;
    bool picturesEnded_ = false;
};

} // namespace engine
