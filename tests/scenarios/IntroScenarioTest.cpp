// The intro as the application runs it: scene 0 with the shipped film on a first run, then the
// main scene with its loading screen; later runs go straight on and never load the film library.
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/intro/IntroScene.hpp"
#include "app/intro/intro.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/video/Film.hpp"
#include "engine/video/FullScreenMovie.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "tests/support/FilmFixture.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using app::intro;

// True when the file is loaded into this process (nothing is loaded by asking).
bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle) {
        dlclose(handle);
    }
    return handle != nullptr;
}

class IntroScenario : public ::testing::Test {
  protected:
    IntroScenario() {
        world.SetService<engine::UserFolders>(
            std::make_unique<engine::UserFolders>(data.Path(), data.Path() / "config"));
        world.GetService<engine::Screen>().SetSize(540, 960);
        world.RegisterScene(intro::IntroScene, app::BuildIntroScene);
        world.RegisterScene(intro::MainScene, app::BuildMainScene);
    }
    ~IntroScenario() override { intro::isGame = false; }
    engine::VideoPlayer* Player() const {
        engine::SceneObject* movie = world.Find("FullScreenMovie");
        return movie ? movie->GetComponent<engine::VideoPlayer>() : nullptr;
    }

    pbtest::TempFolder data;
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;
};

TEST_F(IntroScenario, TheFirstRunShowsTheFilmThenTheLoadingScreen) {
    world.LoadScene(intro::IntroScene);
    // The intro starts the film in the first frame; its first picture shows in the second.
    headless.Step(2);
    engine::VideoPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetState(), engine::VideoPlayer::State::Playing) << player->FailureText();
    EXPECT_EQ(player->Info().width, 540);
    EXPECT_EQ(player->Info().height, 960);
    EXPECT_NEAR(player->Length(), 8.0, 0.1);

    // Halfway through, the picture is the film's warm morning.
    headless.StepSeconds(4);
    ASSERT_NE(Player(), nullptr);
    auto middle = pbtest::MiddleColor(*Player()->Picture());
    EXPECT_GT(middle[0], 150) << middle[0] << " " << middle[1] << " " << middle[2];
    EXPECT_GT(Player()->PicturesShown(), 100);

    int frames = 0;
    while (world.ActiveScene() != intro::MainScene && frames < 300) {
        headless.Step();
        ++frames;
    }
    EXPECT_EQ(world.ActiveScene(), intro::MainScene);
    EXPECT_NEAR(world.GetTime().time, 8.0, 0.1);
    headless.Step(3);
    EXPECT_TRUE(headless.log.Contains("UICanvasLoadingScreen End"));
    EXPECT_EQ(world.GetService<engine::StoredSettings>().GetInt(intro::MovieSetting), 1);
}

TEST_F(IntroScenario, TheIntroAskedForAgainReturnsToTheSameContext) {
    {
        engine::StoredSettings stored(data / engine::StoredSettings::FileName);
        stored.SetInt(intro::MovieSetting, 1);
        ASSERT_TRUE(stored.Save().Ok());
    }
    world.LoadScene(intro::IntroScene);
    headless.Step(3);
    ASSERT_EQ(world.ActiveScene(), intro::MainScene);
    ASSERT_NE(app::MainContextView::instance, nullptr);
    app::MainContextInput* context = app::MainContextView::instance->context;
    ASSERT_NE(context, nullptr);

    intro::LoadIntro();
    headless.Step(2);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(world.Find("FullScreenMovie")->GetComponent<engine::FullScreenMovie>()->Controls(),
              engine::MovieControls::Minimal);
    world.GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Began, {270, 480});
    headless.Step(2);
    EXPECT_EQ(world.ActiveScene(), intro::MainScene);
    EXPECT_EQ(world.FindComponents<app::MainContextView>(true).size(), 1u);
    EXPECT_EQ(app::MainContextView::instance->context, context);
    EXPECT_EQ(headless.log.Count("UICanvasLoadingScreen End"), 1);
}

// NOTE: in a child process of its own, so films played by other tests in this program cannot
// have loaded the library already.
TEST_F(IntroScenario, ARunThatSkipsTheFilmNeverLoadsTheFilmLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine::StoredSettings stored(data / engine::StoredSettings::FileName);
            stored.SetInt(intro::MovieSetting, 1);
            if (!stored.Save()) {
                std::exit(2);
            }
            world.LoadScene(intro::IntroScene);
            headless.Step(10);
            bool wentOn = world.ActiveScene() == intro::MainScene &&
                          headless.log.Contains("UICanvasLoadingScreen End");
            bool loaded = Loaded(engine::DefaultFilmLibrary().c_str()) ||
                          Loaded("libavcodec.so.59") || Loaded("libavformat.so.59");
            std::exit(wentOn && !loaded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
