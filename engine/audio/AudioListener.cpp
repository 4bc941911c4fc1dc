#include "engine/audio/AudioListener.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

namespace {
[[maybe_unused]] const bool registered = TypeRegistry::Register<AudioListener>("AudioListener");
}

void AudioListener::OnEnable() {
    GetWorld().GetService<AudioMixer>().ListenerEnabled(true);
}

void AudioListener::OnDisable() {
    GetWorld().GetService<AudioMixer>().ListenerEnabled(false);
}

} // namespace engine
