#pragma once
// A decoded sound: interleaved float samples (one or two channels) at the clip's own rate.
// Loaded from resources by path (WAV, OGG, FLAC, MP3) and shared by the sources that play it.
#include "engine/base/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    using AssetTag = void;

    std::string name;
    int channels = 1;
    int frequency = 48000;
    std::vector<float> samples; // interleaved, frames * channels

    int64_t Frames() const {
        return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    // Seconds at pitch 1.
    float Length() const { return frequency > 0 ? static_cast<float>(Frames()) / frequency : 0.0f; }

    // Decodes a whole file held in memory; `name` becomes the clip's name. A corrupt, truncated
    // or empty stream is an error, never a partial clip.
    static Result<std::shared_ptr<AudioClip>> Decode(std::span<const uint8_t> bytes,
                                                     std::string name);
    static Result<std::shared_ptr<AudioClip>> DecodeFile(const std::filesystem::path& file);
    // A clip made in code (tests, tools): `samples` interleaved.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples);
};

} // namespace engine
