/*
 * Counts each pair of floats as one frame, tracks the largest absolute sample and drops the data.
 */
#include "engine/audio/AudioOutput.hpp"

#include <cmath>

namespace engine {

void NullAudioOutput::Submit(std::span<const float> interleaved) {
    frames_ += static_cast<int64_t>(interleaved.size() / 2);
    for (float s : interleaved) {
        peak_ = std::max(peak_, std::fabs(s));
    }
}

} // namespace engine
