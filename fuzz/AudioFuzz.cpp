// Audio clips.
#include "engine/audio/AudioClip.hpp"
#include "fuzz/FuzzInput.hpp"

// Any result of the decode is accepted; an input fails only by crashing the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto clip = engine::AudioClip::Decode({data, size}, "fuzz");
    (void)clip;
    return 0;
}
