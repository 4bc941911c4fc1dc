/*
 * Registers the scene types and then the audio types, once per process however often it is called.
 */
#include "engine/audio/RegisterTypes.hpp"

#include "engine/scene/RegisterTypes.hpp"

namespace engine::audio {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        scene::RegisterTypes();
        RegisterAudioClip();
        RegisterAudioListener();
        RegisterAudioSource();
        return true;
    }();
}

} // namespace engine::audio
