/*
 * Chooses between playing the intro movie and going straight to the main scene, and stores that
 * the movie has had its turn. Start either loads the scene at once or starts the coroutine, which
 * goes on to LoadNext whether the movie played or failed. LoadIntro sets the static isGame before
 * reloading the intro scene, so the new component's Start plays the movie again despite the stored
 * mark.
 */
#include "app/intro/intro.hpp"

#include "app/core/Log.hpp"
#include "app/intro/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/video/FullScreenMovie.hpp"

#include <string>

namespace app {

void intro_module::Registerintro() {
    engine::TypeRegistry::Register<intro>("intro").Field("IntroFlags", &intro::IntroFlags);
    engine::Config::Declare(intro::SkipKey, engine::ConfigType::Switch, "false");
}

bool intro::SkipRequested() const {
    return GetWorld().GetService<engine::Config>().GetBool(SkipKey, false);
}

void intro::Start() {
    // Skipping is tested first, so it wins over a replay too. Passing true leaves the stored mark
    // alone: a movie not yet shown still plays on a later start without the skip.
    if (IntroFlags == runIntro::AlwaysSkipIntro || SkipRequested()) {
        LoadNext(true);
        return;
    }
    // A missing setting reads as 0, the same as not shown, so a first run plays the movie.
    if (isGame || GetWorld().GetService<engine::StoredSettings>().GetInt(MovieSetting, 0) == 0) {
        Log::Write("Video Start" + std::string(58, '-'));
        engine::StartRoutine(*this, PlayVideoCoroutine());
        return;
    }
    Log::Write("Video showed" + std::string(57, '-'));
    Log::Write("Video Load Next Level");
    GetWorld().LoadScene(MainScene);
}

engine::Routine intro::PlayVideoCoroutine() {
    Log::Write("Video play");
    const bool controls = IntroFlags == runIntro::StartWithScreenMovieControl || isGame;
    engine::World& world = GetWorld();
    auto file = world.GetService<engine::Assets>().ResolveStreaming(MovieFile);
    if (file) {
        auto movie = engine::FullScreenMovie::Play(world, file.Value(),
                                                   controls ? engine::MovieControls::Minimal
                                                            : engine::MovieControls::None);
        co_await engine::WaitFor(*movie);
        // A failure is only logged. LoadNext(false) below still stores 1, so the next ordinary
        // start does not try the movie again.
        if (movie->Failed()) {
            Log::Warning("Video failed: " + movie->FailureText());
        }
    } else {
        Log::Warning("Video failed: " + file.ErrorText());
    }
    co_await engine::EndOfFrame();
    LoadNext(false);
}

void intro::LoadNext(bool SkipSaveMovieStatus) {
    Log::Write("Video end");
    if (!SkipSaveMovieStatus) {
        auto& settings = GetWorld().GetService<engine::StoredSettings>();
        settings.SetInt(MovieSetting, 1);
        // A failed save does not hold up the scene change.
        if (engine::Status saved = settings.Save(); !saved) {
            Log::Warning("IntroMovie not saved: " + saved.ErrorText());
        }
    }
    Log::Write("Video Load Next Level");
    GetWorld().LoadScene(MainScene);
}

void intro::LoadIntro() {
    isGame = true;
    RestartGame();
}

// Leaves isGame as it is: called directly while it is false, the intro scene follows the stored
// mark and may pass straight on to the main scene.
void intro::RestartGame() {
    LoadLevel(IntroScene);
}

// Without a current world the request is dropped silently.
void intro::LoadLevel(int level) {
    // NOTE: class-wide, as callers anywhere in the application use it: the running world.
    if (engine::World* world = engine::World::Current()) {
        world->LoadScene(level);
    }
}

} // namespace app
