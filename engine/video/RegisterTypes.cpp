/*
 * Registers the audio types, then the video player, once however often it is called.
 */
#include "engine/video/RegisterTypes.hpp"

#include "engine/audio/RegisterTypes.hpp"

namespace engine::video {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        audio::RegisterTypes();
        RegisterVideoPlayer();
        return true;
    }();
}

} // namespace engine::video
