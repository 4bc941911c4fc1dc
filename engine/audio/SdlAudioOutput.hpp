#pragma once
// The sound device through SDL2. The main thread queues each frame's mix; SDL plays the queue.
// NOTE: queueing from the main thread keeps every source's state on one thread (no locks); the
// price is a few tens of milliseconds of latency, which interface sounds tolerate.
#include "engine/audio/AudioOutput.hpp"
#include "engine/base/Result.hpp"

#include <cstdint>
#include <memory>

namespace engine {

class SdlAudioOutput : public AudioOutput {
  public:
    ~SdlAudioOutput() override;
    static Result<std::unique_ptr<SdlAudioOutput>> Open(int rate);

    void Submit(std::span<const float> interleaved) override;
    // What is queued ahead of the device.
    double Latency() const override;

  private:
    SdlAudioOutput(uint32_t device, int rate);
    void QueueSilence(int frames);

    uint32_t device_ = 0;
    int rate_ = 0;
};

} // namespace engine
