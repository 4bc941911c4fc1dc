#pragma once
// The one way screens play interface sounds and the menu music: by sound key, looked up in the
// "sounds" registry (key -> clip resource path, or "nosound"). Also owns the two stored volumes.
// A plain object made on first use and kept for the whole process; it works on the world of the
// running context (MainContextView's) each time it is called, does nothing before there is one,
// and starts afresh (Reload) the first time it meets a new world, whose clocks and resources are
// not the old one's. Main thread only.
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace app {

// One started effect instance, kept until a purge finds it over.
struct sfxEfectdata {
    std::string name;     // clip resource path, not the key
    float EffectTime = 0; // end time on the unscaled clock
};

class SFXManager {
  public:
    static constexpr int MaxInstancesPerClip = 5;

    static SFXManager& Instance();

    static void PlaySFX(std::string_view KeyName, engine::Transform* position = nullptr);
    static void PlayBGM(std::string_view KeyName);

    std::string GetValue(std::string_view key);
    void SetValue(std::string_view key, std::string_view value);
    void PlaySFXFile(std::string_view SFXname, engine::Transform* position = nullptr);
    void PlayBGMFile(std::string_view musicName);
    void StopBGM();
    float GetVolume() const;
    void SetVolume(float volume);
    float GetMusicVolume() const;
    void SetMusicVolume(float volume);
    void SetBGMvolume(float volume);
    bool isEffectPlaying(std::string_view SFXname, int maxCount);
    bool isEffectPlaying();
    void SetEffectPlaying(std::string_view SFXname, float duration);
    engine::SceneObject* getCamera();
    void SaveToFile() const;

    // Creation again: no effects, no music, the registry read afresh from the current world.
    void Reload();
    // The registry from its text; one that does not read (or is no object) leaves the old one.
    void ReadRegistry(std::string_view text);

    nlohmann::json jClass = nlohmann::json::object();
    std::vector<sfxEfectdata> sfxEfectstarted;
    std::string lastMusic;

    // Holds the one instance, made when first touched.
    struct SFXManagerCreator {
        static SFXManager& instance();
    };

    SFXManager();

  private:
    void PurgeExpired();
};

} // namespace app
