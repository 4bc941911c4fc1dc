/*
 * Plays interface sounds and looping background music by looking a key up in a JSON registry and
 * loading the clip path found there. PlaySFX and PlayBGM go through Instance, which reloads the
 * registry when the context's world has no SFXManagerWorld marker yet. Effects get a holder object
 * that is destroyed after the clip's length, and sfxEfectstarted records their end times to cap
 * how many run at once. Music plays from an AudioSource on the listening camera, with lastMusic
 * guarding against repeated requests. Volumes are read from and saved to the stored settings.
 */
#include "app/sound/SFXManager.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/base/JsonText.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/World.hpp"
#include "engine/settings/StoredSettings.hpp"

#include <fstream>

namespace app {

namespace {

constexpr std::string_view NoSound = "nosound";
constexpr std::string_view RegistryPath = "sounds";
constexpr std::string_view VolumeKey = "SFXVolume";
constexpr std::string_view MusicVolumeKey = "SFXMusicVolume";

// The world of the running context; none before the root component has made it.
engine::World* ContextWorld() {
    MainContextView* root = MainContextView::instance;
    return root && root->context ? &root->context->World() : nullptr;
}

// Marks a world the manager has already met.
struct SFXManagerWorld : engine::Service {
    // The marker lives among the world's own services, so a new world comes without one and
    // Instance notices the change.
    explicit SFXManagerWorld(engine::World&) {}
};

std::shared_ptr<engine::AudioClip> LoadClip(std::string_view path) {
    engine::World* world = ContextWorld();
    if (!world) {
        return nullptr;
    }
    auto clip = world->GetService<engine::Assets>().Load<engine::AudioClip>(path);
    if (!clip) {
        // NOTE: the fixed text says "not found" whatever went wrong; keep the real reason.
        engine::PlatformLog::Warn(clip.ErrorText());
        return nullptr;
    }
    return *clip;
}

// Every enabled camera in the engine's order.
std::vector<engine::Camera*> Cameras() {
    engine::World* world = ContextWorld();
    return world ? engine::Camera::AllCameras(*world) : std::vector<engine::Camera*>{};
}

bool Usable(const std::string& value) {
    return !value.empty() && value != NoSound;
}

void StoreVolume(std::string_view key, float volume) {
    engine::World* world = ContextWorld();
    if (!world) {
        return;
    }
    auto& settings = world->GetService<engine::StoredSettings>();
    settings.SetFloat(key, volume);
    if (engine::Status saved = settings.Save(); !saved) {
        engine::PlatformLog::Error(
            "SFXManager: " + std::string(key) +
            " lasts until the application ends, it is not saved: " + saved.ErrorText());
    }
}

} // namespace

SFXManager& SFXManager::SFXManagerCreator::instance() {
    // NOTE: a function-local static is made once, on first touch, even from two threads.
    static SFXManager one;
    return one;
}

SFXManager& SFXManager::Instance() {
    SFXManager& sfx = SFXManagerCreator::instance();
    engine::World* world = ContextWorld();
    // On the first call the constructor's Reload has already left the marker if there was a world,
    // so the registry is not read twice. If there was none, a later call with a world reloads
    // here.
    if (world && !world->FindService<SFXManagerWorld>()) {
        sfx.Reload();
    }
    return sfx;
}

SFXManager::SFXManager() {
    Reload();
}

// Also runs while the static instance is being constructed, so it must not call Instance(), which
// would enter that same initialization again.
void SFXManager::Reload() {
    sfxEfectstarted.clear();
    lastMusic.clear();
    jClass = nlohmann::json::object();
    engine::World* world = ContextWorld();
    if (!world) {
        return;
    }
    // The marker is set before the registry is read, so a missing or broken registry is tried once
    // per world and not again on each call.
    if (!world->FindService<SFXManagerWorld>()) {
        world->SetService(std::make_unique<SFXManagerWorld>(*world));
    }
    auto text = world->GetService<engine::Assets>().LoadText(RegistryPath);
    if (!text) {
        return;
    }
    ReadRegistry(*text);
}

void SFXManager::ReadRegistry(std::string_view text) {
    auto parsed = engine::ParseJson(text, RegistryPath);
    if (!parsed) {
        engine::PlatformLog::Error("SFXManager: " + parsed.ErrorText());
    } else if (parsed->is_object()) {
        jClass = std::move(parsed.Value());
    }
}

void SFXManager::PlaySFX(std::string_view KeyName, engine::Transform* position) {
    SFXManager& sfx = Instance();
    std::string value = sfx.GetValue(KeyName);
    if (Usable(value)) {
        sfx.PlaySFXFile(value, position);
    }
}

void SFXManager::PlayBGM(std::string_view KeyName) {
    SFXManager& sfx = Instance();
    std::string value = sfx.GetValue(KeyName);
    if (Usable(value)) {
        sfx.PlayBGMFile(value);
    }
}

std::string SFXManager::GetValue(std::string_view key) {
    auto it = jClass.find(key);
    if (it == jClass.end()) {
        // An unknown key is stored as "nosound", so its warning is logged once and later lookups
        // find the entry. A Reload drops it again.
        SetValue(key, NoSound);
        return std::string(NoSound);
    }
    return it->is_string() ? it->get<std::string>() : std::string();
}

void SFXManager::SetValue(std::string_view key, std::string_view value) {
    if (!jClass.contains(key)) {
        Log::Warning("No such key, creating new one: " + std::string(key));
    }
    jClass[std::string(key)] = std::string(value);
}

void SFXManager::PlaySFXFile(std::string_view SFXname, engine::Transform* position) {
    const float volume = GetVolume();
    auto clip = LoadClip(SFXname);
    if (!clip) {
        Log::Error("Sound file:" + std::string(SFXname) + "Not found");
        return;
    }
    // The limit counts clip paths, not keys: two keys with the same path share the five places.
    // With four running a fifth starts; with five the request is dropped silently.
    if (isEffectPlaying(SFXname, MaxInstancesPerClip)) {
        return;
    }
    engine::SceneObject* camera = getCamera();
    if (!camera) {
        Log::Error("SFXManager CameraObject = null");
        return;
    }
    engine::World& world = camera->GetWorld();
    engine::SceneObject* holder = world.CreateObject("PlaySFX: " + clip->name);
    if (position) {
        holder->GetTransform().SetPosition(position->Position());
        holder->SetParent(&position->Object());
    }
    holder->GetTransform().SetPosition(camera->GetTransform().Position());
    holder->SetParent(camera);

    auto* source = holder->AddComponent<engine::AudioSource>();
    source->volume = volume;
    source->clip = clip;
    source->Play();

    SetEffectPlaying(SFXname, clip->Length());
    world.Destroy(holder, clip->Length());
}

void SFXManager::PlayBGMFile(std::string_view musicName) {
    if (musicName == lastMusic) {
        return;
    }
    // Remembered before the load, so a clip that cannot be loaded is reported once and not on each
    // repeated request; music already playing goes on.
    lastMusic = musicName;
    auto clip = LoadClip(musicName);
    if (!clip) {
        Log::Error("AudioClip " + std::string(musicName) + " Not Found");
        return;
    }
    engine::SceneObject* camera = getCamera();
    if (!camera) {
        // StopBGM also clears lastMusic, so the same music can be asked for again once there is a
        // camera.
        StopBGM();
        Log::Error("SFXManager CameraObject = null");
        return;
    }
    auto* source = camera->GetComponent<engine::AudioSource>();
    if (!source) {
        source = camera->AddComponent<engine::AudioSource>();
    }
    source->volume = GetMusicVolume();
    // A source that already holds this clip keeps playing without a restart and merely takes the
    // new volume.
    if (source->clip != clip) {
        source->Stop();
        source->clip = clip;
        source->loop = true;
        source->Play();
    }
}

void SFXManager::StopBGM() {
    // Music may have been started on another camera than the current one, so the source on each
    // enabled camera is stopped and emptied.
    for (engine::Camera* camera : Cameras()) {
        if (auto* source = camera->Object().GetComponent<engine::AudioSource>()) {
            source->Stop();
            source->clip.reset();
        }
    }
    lastMusic.clear();
}

float SFXManager::GetVolume() const {
    engine::World* world = ContextWorld();
    return world ? world->GetService<engine::StoredSettings>().GetFloatIn(VolumeKey, 0, 1, 1.0f)
                 : 1.0f;
}

void SFXManager::SetVolume(float volume) {
    StoreVolume(VolumeKey, volume);
}

float SFXManager::GetMusicVolume() const {
    engine::World* world = ContextWorld();
    return world
               ? world->GetService<engine::StoredSettings>().GetFloatIn(MusicVolumeKey, 0, 1, 1.0f)
               : 1.0f;
}

void SFXManager::SetMusicVolume(float volume) {
    StoreVolume(MusicVolumeKey, volume);
    // Storing affects music started later; this call changes what is playing now.
    SetBGMvolume(volume);
}

void SFXManager::SetBGMvolume(float volume) {
    for (engine::Camera* camera : Cameras()) {
        if (auto* source = camera->Object().GetComponent<engine::AudioSource>()) {
            source->volume = volume;
        }
    }
}

bool SFXManager::isEffectPlaying(std::string_view SFXname, int maxCount) {
    PurgeExpired();
    int count = 0;
    for (const sfxEfectdata& e : sfxEfectstarted) {
        count += e.name == SFXname ? 1 : 0;
    }
    return count >= maxCount;
}

// Removes the first expired entry and returns true, or returns false when there is none to remove;
// PurgeExpired repeats it until then. With the clock at 20, entries ending at 19.5 and 21 give
// true once, then false.
bool SFXManager::isEffectPlaying() {
    engine::World* world = ContextWorld();
    const double now = world ? world->GetTime().unscaledTime : 0.0;
    for (auto it = sfxEfectstarted.begin(); it != sfxEfectstarted.end(); ++it) {
        if (it->EffectTime < now) {
            // Erasing invalidates the iterator, so the loop must not go on after it.
            sfxEfectstarted.erase(it);
            return true;
        }
    }
    return false;
}

void SFXManager::SetEffectPlaying(std::string_view SFXname, float duration) {
    engine::World* world = ContextWorld();
    const double now = world ? world->GetTime().unscaledTime : 0.0;
    // An effect started at 10 with a length of 1.5 is kept until the unscaled clock passes 11.5.
    sfxEfectstarted.push_back({std::string(SFXname), static_cast<float>(now + duration)});
    PurgeExpired();
}

void SFXManager::PurgeExpired() {
    while (isEffectPlaying()) {
    }
}

engine::SceneObject* SFXManager::getCamera() {
    engine::World* world = ContextWorld();
    if (world) {
        // The main camera wins if it has a listener; otherwise the first enabled camera with one
        // is taken. Null means there is none, and callers must check for it.
        engine::Camera* main = engine::Camera::Main(*world);
        if (main && main->Object().GetComponent<engine::AudioListener>()) {
            return &main->Object();
        }
        for (engine::Camera* camera : Cameras()) {
            if (camera->Object().GetComponent<engine::AudioListener>()) {
                return &camera->Object();
            }
        }
    }
    Log::Error("CameraObject = null");
    return nullptr;
}

void SFXManager::SaveToFile() const {
    engine::World* world = ContextWorld();
    if (!world) {
        return;
    }
    auto file = world->GetService<engine::Assets>().ResolveResource(RegistryPath, {".json"});
    if (!file) {
        return;
    }
    std::ofstream out(*file, std::ios::trunc);
    out << jClass.dump();
    // Closing flushes the buffer, so a write that fails late still shows in the check below.
    out.close();
    if (!out) {
        Log::Error("SaveToFile: cannot write " + file->string());
    }
}

} // namespace app
