#include "engine/audio/SdlAudioOutput.hpp"

#include <SDL.h>

#include <vector>

namespace engine {

namespace {
// Cushion kept queued ahead of the device, and the most we let pile up after a stall.
constexpr double LatencySeconds = 0.06;
constexpr double MaxQueuedSeconds = 0.25;
constexpr int BytesPerFrame = 2 * sizeof(float);
} // namespace

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open(int rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Error{std::string("audio device: ") + SDL_GetError()};
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // NOTE: no allowed changes: SDL converts to whatever the device takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{"audio device: " + why};
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(device, rate));
    out->QueueSilence(static_cast<int>(rate * LatencySeconds));
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::SdlAudioOutput(uint32_t device, int rate) : device_(device), rate_(rate) {}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::QueueSilence(int frames) {
    std::vector<float> silence(static_cast<size_t>(frames) * 2, 0.0f);
    SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
}

double SdlAudioOutput::Latency() const {
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (BytesPerFrame * rate_);
}

void SdlAudioOutput::Submit(std::span<const float> interleaved) {
    Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > static_cast<Uint32>(rate_ * MaxQueuedSeconds) * BytesPerFrame) {
        return; // the device fell behind the clock: drop rather than grow the latency
    }
    if (queued == 0) {
        QueueSilence(static_cast<int>(rate_ * LatencySeconds)); // ran dry: rebuild the cushion
    }
    SDL_QueueAudio(device_, interleaved.data(), static_cast<Uint32>(interleaved.size_bytes()));
}

} // namespace engine
