#pragma once
// Where the mixer's samples go: the sound device in windowed runs, nowhere in headless runs and
// tests. Samples are interleaved stereo floats at the mixer's rate.
#include <cstdint>
#include <span>

namespace engine {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void Submit(std::span<const float> interleaved) = 0;
    // Seconds between a sample being submitted and being heard.
    virtual double Latency() const { return 0; }
};

// Discards what it is given; playback still advances on the world's clock. Counts the frames it
// saw and keeps the loudest sample, so tests can tell that something was heard.
class NullAudioOutput : public AudioOutput {
  public:
    void Submit(std::span<const float> interleaved) override;

    int64_t FramesSubmitted() const { return frames_; }
    float Peak() const { return peak_; }
    void ResetPeak() { peak_ = 0; }

  private:
    int64_t frames_ = 0;
    float peak_ = 0;
};

} // namespace engine
