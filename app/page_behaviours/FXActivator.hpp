#pragma once
// Sound of an animation state: FXActivator plays a clip while its state is active, on a holder
// object that follows the listener camera, and lets it go 0.1 s after the state is left.
// FXManager is the scene's effects manager, reachable through `instanse` while it lives.
#include "engine/anim/StateMachineBehaviour.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace app {

class FXActivator : public engine::StateMachineBehaviour {
  public:
    ~FXActivator() override;

    std::shared_ptr<engine::AudioClip> _audio;
    // Resource path of the clip, read from the state's fields; loaded when the state is entered.
    std::string audioPath;
    float TrackDelay = 0;
    float RewindStartPointOnTime = 0;
    float volume = 1;
    float SpeedAudioPitch = 1;
    engine::Ref<engine::SceneObject> _SFX;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::SceneObject> camera;

    void Load(const nlohmann::json& fields) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    // The state machine disabled (its object switched off, or it is going): the holder goes 0.1 s
    // later, as on leaving the state.
    void OnDisable(engine::Animator& animator) override;
};

class FXManager : public engine::Component {
  public:
    static inline FXManager* instanse = nullptr;

    // Plays a sound key through the sound manager; `controls` is not used.
    static void sound(std::string_view key, bool controls = false);
    // The same, as an operation an animation event can call by name.
    void PlaySound(std::string key) { sound(key); }

  protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace app
