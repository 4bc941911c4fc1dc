/*
 * Supplies the audio tests with sound whose content is known in advance. The clip builders hand
 * computed samples to AudioClip::FromSamples, while WriteTone encodes a file through libsndfile
 * for the decoder to read.
 */
#pragma once
// Clips and sound files for the audio tests.
#include "engine/audio/AudioClip.hpp"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pbtest {

// Every sample is equal, so mixer results do not depend on the playback position. Frames count per
// channel: 1000 stereo frames need 2000 samples.
inline std::shared_ptr<engine::AudioClip> ConstantClip(std::string name, float value, int frames,
                                                       int rate = 48000, int channels = 1) {
    return engine::AudioClip::FromSamples(std::move(name), channels, rate,
                                          std::vector<float>(frames * channels, value));
}

// Frame i holds i / frames (both channels alike).
inline std::shared_ptr<engine::AudioClip> RampClip(int frames, int rate = 48000) {
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i) {
        s[i] = static_cast<float>(i) / frames;
    }
    return engine::AudioClip::FromSamples("ramp", 1, rate, std::move(s));
}

// A sine tone written with libsndfile in the given major format (SF_FORMAT_WAV | ..., ...).
inline bool WriteTone(const std::filesystem::path& file, int format, int frames, int rate,
                      int channels) {
    SF_INFO info{};
    // libsndfile needs rate, channels and format filled in before a file is opened for writing.
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        return false;
    }
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Samples are interleaved. Channel 1 runs at twice the frequency of channel 0, and the
            // 0.4 amplitude stays clear of clipping.
            s[i * channels + c] = 0.4f * std::sin(static_cast<float>(i) * 0.05f * (c + 1));
        }
    }
    sf_writef_float(f, s.data(), frames);
    // Closing completes the file, so callers may read it once this returns.
    sf_close(f);
    return true;
}

} // namespace pbtest
