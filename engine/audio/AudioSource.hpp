#pragma once
// Plays a clip on its scene object. Playback advances on the world's unscaled clock in whole
// output samples (see AudioMixer), so positions and the playing flag are exact in headless runs.
//
// Play starts from the current position when stopped (Stop and the clip's natural end rewind to
// 0) and from the beginning when already playing or paused. Disabling a playing source stops
// it; enabling it again restarts it from the beginning, as does enabling it with playOnAwake.
// Assigning another clip to `clip` stops the source.
#include "engine/audio/AudioClip.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <memory>

namespace engine {

class AudioMixer;

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;    // 0..1
    float pitch = 1;     // speed and pitch together; below 0 counts as 0
    float panStereo = 0; // -1 left .. 1 right
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    void Play();
    void PlayDelayed(float delaySeconds);
    void Stop();
    void Pause();
    void UnPause();
    // Playing, or waiting out a PlayDelayed delay.
    bool IsPlaying() const { return state_ == State::Playing || state_ == State::Delayed; }
    bool IsPaused() const { return state_ == State::Paused; }

    // Playback position in seconds of the clip (at pitch 1); 0 without a clip.
    float GetTime() const;
    void SetTime(float seconds);
    int64_t GetTimeSamples() const;
    void SetTimeSamples(int64_t frames);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioMixer;
    enum class State : uint8_t { Stopped, Delayed, Playing, Paused };

    void Begin(double delaySeconds);

    AudioMixer* mixer_ = nullptr;
    // The clip being played, held so that the mixer never reads freed samples.
    std::shared_ptr<AudioClip> playing_;
    uint64_t position_ = 0;   // clip frames, 32.32 fixed point
    int64_t delayFrames_ = 0; // output frames left before a delayed start
    float lastGainLeft_ = -1; // gains of the previous block, for click-free changes
    float lastGainRight_ = -1;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Playing;
    bool restartOnEnable_ = false;
};

} // namespace engine
