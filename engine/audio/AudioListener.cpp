/*
 * Keeps the mixer's count of enabled listeners; each enable adds one and each disable takes one
 * away, so the calls must stay paired.
 */
#include "engine/audio/AudioListener.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

void audio::RegisterAudioListener() {
    TypeRegistry::Register<AudioListener>("AudioListener");
}

void AudioListener::OnEnable() {
    GetWorld().GetService<AudioMixer>().ListenerEnabled(true);
}

void AudioListener::OnDisable() {
    GetWorld().GetService<AudioMixer>().ListenerEnabled(false);
}

} // namespace engine
