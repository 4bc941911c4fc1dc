/*
 * Checks how sound keys become clip paths through a registry, and how those clips play as effects
 * or as looping music at the camera that carries a listener. Fixture tests write a registry and
 * small WAV files into a temporary folder, point the assets there and then reload the manager. The
 * manager is one shared instance, so what a test sets in it lasts until the next reload. Time
 * moves only when a test steps it, which lets clip lengths of 0.25 s and 1 s decide exactly when
 * effects end and music wraps. Effects are observed as child objects of the camera, music as a
 * source on the camera itself.
 */
#include "app/sound/SFXManager.hpp"

#include "app/core/MainScene.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/Camera.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace {

using app::SFXManager;
namespace fs = std::filesystem;

// A 16-bit mono WAV file of `frames` samples at 48 kHz.
void WriteWav(const fs::path& file, int frames) {
    // The bytes go out in the machine's own order, which agrees with WAV's little-endian fields on
    // a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream o(file, std::ios::binary);
    o.write("RIFF", 4);
    // The size counts what follows this field: 36 bytes of remaining header plus two per sample,
    // so 12000 frames give 24036.
    u32(o, 36 + frames * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, 48000);
    // Bytes per second: 48000 samples of 2 bytes. Clip length follows from it: 12000 frames are
    // 24000 bytes, or 0.25 s.
    u32(o, 96000);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, frames * 2);
    for (int i = 0; i < frames; ++i) {
        // A rising ramp that restarts after 64 samples. Its top is 63 * 256 = 16128, which fits a
        // signed 16-bit sample, so the values stay non-negative when read back.
        u16(o, static_cast<uint16_t>((i % 64) * 256));
    }
}

class SFXManagerTest : public pbtest::WorldTest {
  protected:
    pbtest::TempFolder dir;
    // A reference to the shared instance, the same one the static calls such as `PlaySFX` work on,
    // so its fields can be inspected after them.
    SFXManager& sfx = SFXManager::Instance();
    engine::SceneObject* camera = nullptr;

    // Registry text, and clips: "Sounds/click" 0.25 s, "Sounds/music" 1 s, a corrupt one.
    void SetUpAssets(const std::string& registry, bool withRegistry = true) {
        // Existing folders are accepted, which lets a test call this again with another registry.
        fs::create_directories(dir / "Resources/Sounds");
        if (withRegistry) {
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before the reload reads it.
            std::ofstream(dir / "Resources/sounds.json") << registry;
        }
        WriteWav(dir / "Resources/Sounds/click.wav", 12000);
        WriteWav(dir / "Resources/Sounds/music.wav", 48000);
        std::ofstream(dir / "Resources/Sounds/broken.wav") << "RIFF\x10\0\0\0WAVEjunk";
        // A new settings file for each set-up keeps volumes stored by one test from reaching the
        // next.
        world.SetService(std::make_unique<engine::StoredSettings>(dir / "settings.db"));
        world.GetService<engine::Assets>().SetRoot(dir.Path());
        // Reloading comes after the root is changed, so that the registry is read from this
        // folder.
        sfx.Reload();
    }
    void SetUp() override {
        // The manager plays in the world of the running context.
        app::BuildMainScene(world);
        Step();
        // "click" and "tap" share one path, which the cap test relies on. The last four keys are
        // different ways of ending up with no sound.
        SetUpAssets(R"({"click": "Sounds/click", "tap": "Sounds/click", "music": "Sounds/music",
                        "silent": "nosound", "empty": "", "lost": "Sounds/none",
                        "broken": "Sounds/broken"})");
        camera = AddCamera("Main Camera", true, "MainCamera");
    }
    engine::SceneObject* AddCamera(std::string name, bool listener, std::string tag = "Untagged") {
        auto* obj = world.CreateObject(std::move(name));
        obj->SetTag(std::move(tag));
        obj->AddComponent<engine::Camera>();
        if (listener) {
            obj->AddComponent<engine::AudioListener>();
        }
        return obj;
    }
    // The holder is named after the clip and not the key, so effects requested as "tap" are
    // counted under the default name too. Holders already destroyed but still listed as children
    // are left out.
    int Holders(std::string_view name = "PlaySFX: click") const {
        int n = 0;
        for (engine::SceneObject* child : camera->Children()) {
            n += child->Name() == name && !child->Destroyed() ? 1 : 0;
        }
        return n;
    }
    // Null as long as no music has put a source on the camera. Effects never show up here, since
    // their sources sit on child objects.
    engine::AudioSource* Music() const { return camera->GetComponent<engine::AudioSource>(); }
};

TEST_F(SFXManagerTest, AnEffectPlaysUnderTheListenerCameraForItsLength) {
    camera->GetTransform().SetPosition({1, 2, 3});
    SFXManager::PlaySFX("click");
    ASSERT_EQ(Holders(), 1);
    engine::SceneObject* holder = camera->Children().front();
    EXPECT_EQ(holder->GetTransform().Position(), (engine::Vec3{1, 2, 3}));
    auto* source = holder->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->volume, 1.0f);
    EXPECT_EQ(source->clip->name, "click");
    // Exactly the clip's length, 12000 / 48000 = 0.25 s: the holder must be gone at that moment,
    // not a frame later.
    headless.StepSeconds(0.25);
    EXPECT_EQ(Holders(), 0);

    // A given position only passes through: the effect still sits at the listener.
    engine::SceneObject* spot = world.CreateObject("spot");
    spot->GetTransform().SetPosition({9, 9, 9});
    SFXManager::PlaySFX("click", &spot->GetTransform());
    ASSERT_EQ(Holders(), 1);
    EXPECT_EQ(camera->Children().front()->GetTransform().Position(), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(spot->ChildCount(), 0);
}

TEST_F(SFXManagerTest, SixRequestsWithinTheLengthPlayFiveAndTheCapIsByClipPath) {
    // Both keys name "Sounds/click" (0.25 s): the cap counts clip paths, not keys.
    for (const char* other : {"click", "tap"}) {
        SCOPED_TRACE(other);
        SFXManager::PlaySFX("click");
        headless.StepSeconds(0.1);
        // One effect is already playing, so the first four of these fill the cap of five and the
        // fifth is refused.
        for (int i = 0; i < 5; ++i) {
            SFXManager::PlaySFX(i % 2 ? other : "click");
        }
        EXPECT_EQ(Holders(), 5);
        // The refused request leaves no entry in the list of started effects either.
        EXPECT_EQ(sfx.sfxEfectstarted.size(), 5u);
        // The first effect is now 0.26 s old, past its 0.25 s, while the others are 0.16 s old.
        // One place is free, so the next request plays and the one after it is refused.
        headless.StepSeconds(0.16); // the first is over, the other four are not
        EXPECT_EQ(Holders(), 4);
        SFXManager::PlaySFX(other);
        EXPECT_EQ(Holders(), 5);
        SFXManager::PlaySFX(other);
        EXPECT_EQ(Holders(), 5);
        // Long enough for all of them to end, so the second pass starts with no holders.
        headless.StepSeconds(0.5);
        EXPECT_EQ(Holders(), 0);
    }
}

TEST_F(SFXManagerTest, KeysThatSoundNothing) {
    struct Case {
        const char* key;
        const char* log; // "" when nothing is logged
    };
    for (Case c : {Case{"silent", ""}, Case{"empty", ""},
                   Case{"unknown", "No such key, creating new one: unknown"},
                   Case{"lost", "Sound file:Sounds/noneNot found"},
                   Case{"broken", "Sound file:Sounds/brokenNot found"}}) {
        SCOPED_TRACE(c.key);
        headless.log.Clear();
        SFXManager::PlaySFX(c.key);
        EXPECT_EQ(camera->ChildCount(), 0);
        if (*c.log) {
            EXPECT_EQ(headless.log.Count(c.log), 1);
        } else {
            EXPECT_TRUE(headless.log.Lines().empty());
        }
    }
    // Playing the unknown key has stored "nosound" under it, so this lookup finds a value. The log
    // was cleared for the last row, which means the zero below speaks for this lookup alone.
    EXPECT_EQ(sfx.GetValue("unknown"), "nosound"); // added once, no second warning
    EXPECT_EQ(headless.log.Count("No such key"), 0);
}

TEST_F(SFXManagerTest, AMissingOrUnreadableRegistrySoundsNothing) {
    // Three bad registries: no file, text that is not JSON, and valid JSON that is an array and
    // not an object.
    for (auto [text, exists] :
         {std::pair{"", false}, std::pair{"{not json", true}, std::pair{"[1, 2]", true}}) {
        SCOPED_TRACE(text);
        // Set-up has already written a good registry, which would otherwise still be there in the
        // case without a file.
        fs::remove(dir / "Resources/sounds.json");
        SetUpAssets(text, exists);
        headless.log.Clear();
        // Checked before anything is played, because asking for an unknown key adds it to the
        // registry.
        EXPECT_TRUE(sfx.jClass.empty());
        SFXManager::PlaySFX("click");
        SFXManager::PlayBGM("music");
        EXPECT_EQ(camera->ChildCount(), 0);
        EXPECT_EQ(Music(), nullptr);
        // One line for "click" and one for "music". The reload in each pass drops the keys that
        // the previous pass added.
        EXPECT_EQ(headless.log.Count("No such key, creating new one: "), 2);
    }
}

TEST_F(SFXManagerTest, MusicLoopsAndIsNotRestartedUntilStopped) {
    SFXManager::PlayBGM("music");
    ASSERT_NE(Music(), nullptr);
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_TRUE(Music()->loop);
    EXPECT_EQ(sfx.lastMusic, "Sounds/music");
    headless.StepSeconds(1.5);
    EXPECT_TRUE(Music()->IsPlaying()); // looped past its 1 s
    // 1.5 s into a 1 s loop is 0.5 s into its second round.
    EXPECT_NEAR(Music()->GetTime(), 0.5f, 0.02f);

    // The path equals `lastMusic`, so the request is ignored and the position does not jump back
    // to 0.
    SFXManager::PlayBGM("music");
    EXPECT_NEAR(Music()->GetTime(), 0.5f, 0.02f);

    sfx.StopBGM();
    EXPECT_FALSE(Music()->IsPlaying());
    EXPECT_EQ(Music()->clip, nullptr);
    EXPECT_EQ(sfx.lastMusic, "");
    SFXManager::PlayBGM("music");
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_FLOAT_EQ(Music()->GetTime(), 0.0f);
}

// The path is remembered even though its clip is missing, so repeated requests do not load or log
// again. `StopBGM` forgets it, and the next request tries once more.
TEST_F(SFXManagerTest, AMissingMusicClipIsRememberedUntilStopBGM) {
    sfx.SetValue("menu", "Sounds/none");
    const char* error = "AudioClip Sounds/none Not Found";
    SFXManager::PlayBGM("menu");
    EXPECT_EQ(headless.log.Count(error), 1);
    EXPECT_EQ(sfx.lastMusic, "Sounds/none");
    SFXManager::PlayBGM("menu");
    EXPECT_EQ(headless.log.Count(error), 1);
    sfx.StopBGM();
    SFXManager::PlayBGM("menu");
    EXPECT_EQ(headless.log.Count(error), 2);
}

TEST_F(SFXManagerTest, VolumesAreStoredAndApplied) {
    EXPECT_FLOAT_EQ(sfx.GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sfx.GetMusicVolume(), 1.0f);
    SFXManager::PlayBGM("music");
    SFXManager::PlaySFX("click");
    // The newest holder is the last child. Keeping the pointer allows a check that this running
    // effect is left at its old volume.
    engine::SceneObject* first = camera->Children().back();

    sfx.SetMusicVolume(0.3f); // music changes at once
    EXPECT_FLOAT_EQ(Music()->volume, 0.3f);
    sfx.SetVolume(0.5f); // effects: only later ones
    EXPECT_FLOAT_EQ(first->GetComponent<engine::AudioSource>()->volume, 1.0f);
    SFXManager::PlaySFX("click");
    EXPECT_FLOAT_EQ(camera->Children().back()->GetComponent<engine::AudioSource>()->volume, 0.5f);

    auto& settings = world.GetService<engine::StoredSettings>();
    EXPECT_FLOAT_EQ(settings.GetFloat("SFXVolume"), 0.5f);
    EXPECT_FLOAT_EQ(settings.GetFloat("SFXMusicVolume"), 0.3f);
    EXPECT_NE(sfx.GetVolume(), 0.0f); // 0.5 counts as sound on

    sfx.SetVolume(0); // still a holder, playing at volume 0
    SFXManager::PlaySFX("click");
    auto* silent = camera->Children().back()->GetComponent<engine::AudioSource>();
    // No time has been stepped, so the effects started at volumes 1, 0.5 and 0 are all still
    // alive.
    EXPECT_EQ(Holders(), 3);
    EXPECT_TRUE(silent->IsPlaying());
    EXPECT_FLOAT_EQ(silent->volume, 0.0f);
}

TEST_F(SFXManagerTest, AVolumeThatCannotBeSavedIsKeptAndSaidSo) {
    std::ofstream(dir / "blocker") << "x"; // a file where the settings' folder would go
    // The settings path runs through a regular file, so the store cannot be created there. The
    // volumes must still hold in memory, with one log line for each key.
    world.SetService(std::make_unique<engine::StoredSettings>(dir / "blocker" / "settings.db"));
    headless.log.Clear();
    sfx.SetVolume(0);
    sfx.SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(sfx.GetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(sfx.GetMusicVolume(), 0.5f);
    for (const char* key : {"SFXVolume", "SFXMusicVolume"}) {
        EXPECT_EQ(headless.log.Count(std::string("SFXManager: ") + key +
                                     " lasts until the application ends, it is not saved: "
                                     "settings: not saved"),
                  1)
            << key;
    }
}

// The fixture is not used because its set-up builds a main scene. The camera here has all that
// playing needs, so the silence can come only from the missing context.
TEST(SFXManagerWorldTest, WithoutARunningContextItPlaysNothing) {
    pbtest::HeadlessWorld headless;
    engine::SceneObject* camera = headless.world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::AudioListener>();
    SFXManager& sfx = SFXManager::Instance();
    sfx.SetValue("click", "Sounds/click");
    // This call takes a path and skips the registry, so the lack of sound cannot be put down to
    // the key.
    sfx.PlaySFXFile("Sounds/click");
    sfx.SetVolume(0.5f);
    EXPECT_EQ(camera->ChildCount(), 0);
    EXPECT_EQ(sfx.getCamera(), nullptr);
    // Setting a volume must not create a settings service as a side effect.
    EXPECT_FALSE(headless.world.FindService<engine::StoredSettings>());
}

TEST_F(SFXManagerTest, TheListenerCameraIsTheMainOneOrTheFirstWithAListener) {
    // The search asks whether the camera has a listener component, not whether it is enabled.
    camera->GetComponent<engine::AudioListener>()->SetEnabled(false); // carried, though off
    EXPECT_EQ(sfx.getCamera(), camera);
    world.DestroyImmediate(camera->GetComponent<engine::AudioListener>());
    AddCamera("Plain", false);
    // "Plain" was added earlier but has no listener, so it is passed over, as is the tagged main
    // camera once its own listener is gone.
    engine::SceneObject* ear = AddCamera("Ear", true);
    EXPECT_EQ(sfx.getCamera(), ear);
}

TEST_F(SFXManagerTest, WithoutAListenerCameraNothingPlaysAndMusicStops) {
    SFXManager::PlayBGM("music");
    world.DestroyImmediate(camera->GetComponent<engine::AudioListener>());
    headless.log.Clear();
    SFXManager::PlaySFX("click");
    // Two lines contain the shorter text and just one of them has the manager's prefix, so the
    // request writes two different messages.
    EXPECT_EQ(headless.log.Count("CameraObject = null"), 2);
    EXPECT_EQ(headless.log.Count("SFXManager CameraObject = null"), 1);
    EXPECT_EQ(camera->ChildCount(), 0);

    // The path has to differ from the music already playing: a repeated path would be ignored and
    // the music would play on.
    sfx.SetValue("other", "Sounds/click");
    SFXManager::PlayBGM("other");
    EXPECT_FALSE(Music()->IsPlaying()); // stopped by StopBGM
    EXPECT_EQ(sfx.lastMusic, "");
    // The log was not cleared in between: one line from the effect and one from the music request.
    EXPECT_EQ(headless.log.Count("SFXManager CameraObject = null"), 2);
}

TEST_F(SFXManagerTest, ExpiredEntriesArePurgedOneAtATime) {
    sfx.SetEffectPlaying("a", 0.1f);
    sfx.SetEffectPlaying("b", 0.5f);
    sfx.SetEffectPlaying("a", 0.2f);
    // At 0.3 s both "a" entries have ended (0.1 s and 0.2 s) while "b" runs until 0.5 s. The first
    // query drops just one of the two, taking the list from three entries to two, and the query
    // for "a" then finds none playing.
    headless.StepSeconds(0.3);
    EXPECT_TRUE(sfx.isEffectPlaying());
    EXPECT_EQ(sfx.sfxEfectstarted.size(), 2u);
    EXPECT_FALSE(sfx.isEffectPlaying("a", 1));
    EXPECT_TRUE(sfx.isEffectPlaying("b", 1));
    EXPECT_FALSE(sfx.isEffectPlaying());
}

TEST_F(SFXManagerTest, SaveToFileWritesTheRegistryAsOneLine) {
    sfx.SetValue("new_key", "Sounds/click");
    sfx.SaveToFile();
    std::ifstream in(dir / "Resources/sounds.json");
    std::string line, rest;
    std::getline(in, line);
    // A second line must not exist: the whole registry has to fit in the one just read, which is
    // then parsed alone.
    EXPECT_FALSE(std::getline(in, rest));
    auto saved = nlohmann::json::parse(line);
    EXPECT_EQ(saved, sfx.jClass);
    EXPECT_EQ(saved["new_key"], "Sounds/click");
}

} // namespace
