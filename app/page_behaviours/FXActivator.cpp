/*
 * Plays a clip for an animation state through a temporary holder object. Load reads the settings,
 * OnStateEnter creates the holder and starts the sound, OnStateUpdate keeps it at the camera, and
 * leaving or disabling the state releases it. `_SFX` links these steps: while it is empty there is
 * nothing to move or destroy. FXManager hands sound keys on to SFXManager.
 */
#include "app/page_behaviours/FXActivator.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "app/sound/SFXManager.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace app {

void page_behaviours::RegisterFXActivator() {
    engine::StateMachineBehaviour::Register<FXActivator>("FXActivator");
    // The registered name "sound" leads to PlaySound, the one-argument member that forwards to the
    // static function.
    engine::TypeRegistry::Register<FXManager>("FXManager").Method("sound", &FXManager::PlaySound);
}

FXActivator::~FXActivator() {
    // A holder still referenced here goes at once, without the 0.1 s delay. While the world is
    // shutting down, only the references are dropped.
    if (engine::SceneObject* holder = _SFX.Get()) {
        if (!holder->GetWorld().ShuttingDown()) {
            holder->GetWorld().DestroyImmediate(holder);
        }
    }
    _SFX = nullptr;
    audioSource = nullptr;
}

void FXActivator::Load(const nlohmann::json& fields) {
    // An absent key leaves a number at its present value, while an absent path becomes empty.
    audioPath = fields.value("_audio", std::string{});
    TrackDelay = fields.value("TrackDelay", TrackDelay);
    RewindStartPointOnTime = fields.value("RewindStartPointOnTime", RewindStartPointOnTime);
    volume = fields.value("volume", volume);
    SpeedAudioPitch = fields.value("SpeedAudioPitch", SpeedAudioPitch);
}

void FXActivator::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    TrackDelay = std::max(TrackDelay, 0.0f);
    RewindStartPointOnTime = std::max(RewindStartPointOnTime, 0.0f);
    engine::World& world = animator.GetWorld();
    // A loaded clip is kept for later entries. After a failed load `_audio` stays empty, so the
    // next entry tries again.
    if (!_audio && !audioPath.empty()) {
        auto loaded = world.GetService<engine::Assets>().Load<engine::AudioClip>(audioPath);
        if (loaded) {
            _audio = *loaded;
        } else {
            engine::PlatformLog::Warn(loaded.ErrorText());
        }
    }
    if (!_audio) {
        engine::PlatformLog::Error("StateMashine dosen't have audio clip");
        return;
    }
    engine::SceneObject* holder = world.CreateObject(_audio->name, &animator.Object());
    _SFX = holder;
    engine::AudioSource* source = audioSource.Get();
    if (!source) {
        source = holder->GetComponent<engine::AudioSource>();
    }
    if (!source) {
        source = holder->AddComponent<engine::AudioSource>();
    }
    audioSource = source;
    source->clip = _audio;
    source->volume = volume;
    source->pitch = SpeedAudioPitch;
    source->loop = state.loop;
    if (TrackDelay != 0) {
        source->PlayDelayed(TrackDelay);
    } else {
        source->Play();
    }
    source->SetTime(RewindStartPointOnTime);
}

void FXActivator::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    // Looked up while the reference is empty. If the manager has no camera, the animator's own
    // object supplies the position.
    if (!camera) {
        engine::SceneObject* found = SFXManager::Instance().getCamera();
        camera = found ? found : &animator.Object();
    }
    if (engine::SceneObject* holder = _SFX.Get()) {
        holder->GetTransform().SetPosition(camera->GetTransform().Position());
    }
}

void FXActivator::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    OnDisable(animator);
}

void FXActivator::OnDisable(engine::Animator&) {
    if (engine::SceneObject* holder = _SFX.Get()) {
        holder->GetWorld().Destroy(holder, 0.1f);
    }
    // Clearing the reference right away makes a second call, such as a disable after an exit, do
    // nothing.
    _SFX = nullptr;
}

void FXManager::sound(std::string_view key, bool controls) {
    (void)controls;
    SFXManager::PlaySFX(key);
}

void FXManager::Start() {
    instanse = this;
}

void FXManager::OnDestroy() {
    // Cleared only by the current holder of the pointer, so a manager that started later is not
    // wiped out when an older one goes.
    if (instanse == this) {
        instanse = nullptr;
    }
}

} // namespace app
