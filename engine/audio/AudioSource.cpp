/*
 * Holds the playback state the mixer works from: calls here set state, position and delay, and the
 * mixer advances them while mixing. Play and PlayDelayed both go through Begin, which needs the
 * mixer found in Awake. Disabling stops the source but remembers whether it was playing, so
 * enabling can start it again.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void audio::RegisterAudioSource() {
    TypeRegistry::Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("panStereo", &AudioSource::panStereo)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("PlayDelayed", &AudioSource::PlayDelayed);
}

void AudioSource::Awake() {
    mixer_ = &GetWorld().GetService<AudioMixer>();
    mixer_->Add(this);
}

void AudioSource::OnEnable() {
    if (restartOnEnable_ || playOnAwake) {
        restartOnEnable_ = false;
        // Begin keeps the position of a stopped source, so it is reset here to start from the
        // beginning.
        position_ = 0;
        Play();
    }
}

void AudioSource::OnDisable() {
    // Must be read before Stop, which clears the state.
    restartOnEnable_ = IsPlaying();
    Stop();
}

void AudioSource::OnDestroy() {
    // A mixer destroyed first has already cleared this pointer.
    if (mixer_) {
        mixer_->Remove(this);
        mixer_ = nullptr;
    }
    playing_.reset();
}

void AudioSource::Begin(double delaySeconds) {
    // NOTE: a source that is off cannot start; enabling it later is what starts it.
    if (!clip || !mixer_ || !IsActiveAndEnabled()) {
        return;
    }
    // A stopped source keeps the position set on it; anything else starts over.
    if (state_ != State::Stopped || playing_ != clip) {
        position_ = 0;
    }
    playing_ = clip;
    // Negative gains tell the mixer to start at full target gain instead of ramping from old
    // values.
    lastGainLeft_ = lastGainRight_ = -1;
    // Half a second becomes 24000 frames; a negative delay starts at once.
    delayFrames_ = std::llround(std::max(delaySeconds, 0.0) * AudioMixer::Rate);
    state_ = delayFrames_ > 0 ? State::Delayed : State::Playing;
}

void AudioSource::Play() {
    Begin(0);
}

void AudioSource::PlayDelayed(float delaySeconds) {
    Begin(delaySeconds);
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    position_ = 0;
    delayFrames_ = 0;
}

void AudioSource::Pause() {
    if (IsPlaying()) {
        // Position and remaining delay are left alone, so UnPause only has to restore this state.
        pausedFrom_ = state_;
        state_ = State::Paused;
    }
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) {
        state_ = pausedFrom_;
        lastGainLeft_ = lastGainRight_ = -1;
    }
}

float AudioSource::GetTime() const {
    const AudioClip* c = playing_ ? playing_.get() : clip.get();
    if (!c || c->frequency <= 0) {
        return 0;
    }
    // Dividing by 2^32 gives clip frames, and the clip's own rate turns them into seconds,
    // whatever the pitch.
    return static_cast<float>(std::ldexp(static_cast<double>(position_), -32) / c->frequency);
}

void AudioSource::SetTime(float seconds) {
    if (!clip || clip->Frames() == 0) {
        return;
    }
    if (playing_ != clip) {
        Stop(); // the clip was reassigned: the position belongs to the new one
        // Begin keeps a set position only when playing_ matches clip, so without this the next
        // Play would start at 0.
        playing_ = clip;
    }
    // Stops at the last frame: in a one-second clip at 48000 Hz, asking for 5 s lands on frame
    // 47999.
    double frames = std::clamp(static_cast<double>(seconds) * clip->frequency, 0.0,
                               static_cast<double>(clip->Frames() - 1));
    position_ = static_cast<uint64_t>(std::ldexp(frames, 32));
}

int64_t AudioSource::GetTimeSamples() const {
    // Drops the fraction, giving the whole frame in the clip's own rate.
    return static_cast<int64_t>(position_ >> 32);
}

void AudioSource::SetTimeSamples(int64_t frames) {
    if (clip && clip->Frames() > 0) {
        // Going through SetTime applies the same clamp and the same switch to a reassigned clip.
        SetTime(static_cast<float>(static_cast<double>(frames) / clip->frequency));
    }
}

} // namespace engine
