#pragma once
// The world's mixer: at the start of every frame it mixes the time the frame advanced (unscaled
// clock, whole samples at 48 kHz stereo) from every playing source, resampling each for its
// clip's rate and pitch, and sends the limited sum to the output. The output is a null one until
// OpenDevice is called (windowed runs), so headless runs and tests never touch a sound device.
#include "engine/audio/AudioOutput.hpp"
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioSource;

class AudioMixer : public Service, public System {
  public:
    static constexpr int Rate = 48000;
    static constexpr int BlockFrames = 512;

    explicit AudioMixer(World& world);
    ~AudioMixer() override;

    // Switches to the sound device; on failure the null output stays and the error is returned.
    Status OpenDevice();
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& Output() { return *output_; }

    float masterVolume = 1;
    // While paused, sources hold their positions and the output gets silence.
    bool paused = false;

    // Mixes `frames` output frames into `out` (interleaved stereo, overwritten) and advances the
    // sources. The frame loop calls it; benchmarks and tests may call it directly.
    void Mix(std::span<float> out);
    int ListenerCount() const { return listeners_; }

    void RunPhase(FramePhase phase) override;

    // --- internal, for AudioSource and AudioListener ---
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void ListenerEnabled(bool enabled) { listeners_ += enabled ? 1 : -1; }

  private:
    void MixSource(AudioSource& source, float* out, int frames, bool heard);
    void Limit(float* out, int frames);

    World& world_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<AudioSource*> sources_;
    std::vector<float> block_;
    int64_t mixedFrames_ = 0;
    int listeners_ = 0;
    float limiterGain_ = 1;
};

} // namespace engine
