#pragma once
// The first scene's component: on the first run it plays the intro film full screen, then loads
// the main scene (1) and remembers in the stored settings that the film was shown; later runs
// go straight to the main scene. The film is "intro.mp4" in the streaming assets.
//
// "--skip-intro" (the configuration key "intro.skip") skips the film as AlwaysSkipIntro does,
// without touching the stored setting, so a new user's first run still shows it.
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <utility>

namespace app {

class intro : public engine::Component {
  public:
    enum class runIntro {
        AlwaysSkipIntro = 0,
        ReleaseVersionIntro = 1,
        StartWithScreenMovieControl = 2
    };
    friend constexpr auto EnumNames(runIntro*) {
        return std::array{
            std::pair{"AlwaysSkipIntro", runIntro::AlwaysSkipIntro},
            std::pair{"ReleaseVersionIntro", runIntro::ReleaseVersionIntro},
            std::pair{"StartWithScreenMovieControl", runIntro::StartWithScreenMovieControl}};
    }

    static constexpr const char* MovieFile = "intro.mp4";
    static constexpr const char* MovieSetting = "IntroMovie";
    static constexpr const char* SkipKey = "intro.skip";
    static constexpr int IntroScene = 0;
    static constexpr int MainScene = 1;

    runIntro IntroFlags = runIntro::StartWithScreenMovieControl;
    // Set when the intro is asked for again from inside the application (LoadIntro).
    static inline bool isGame = false;

    engine::Routine PlayVideoCoroutine();
    void LoadNext(bool SkipSaveMovieStatus);
    static void LoadIntro();
    static void RestartGame();
    static void LoadLevel(int level);

  protected:
    void Start() override;

  private:
    bool SkipRequested() const;
};

} // namespace app
