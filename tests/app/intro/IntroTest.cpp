/*
 * Runs the intro in a headless world, one step per frame, and checks when the film plays, when it
 * is skipped and what is remembered about it. The film tests build an IntroRun over a data folder
 * and an assets folder, step it, and read the outcome from the active scene, the movie object, the
 * log and the settings file. Scene flags, the stored setting and a config key decide which path is
 * taken. Because the folders outlive a run, a second run can see what the first one saved. The
 * other tests cover the version label, flags read from scene data and the reset of a static field.
 */
#include "app/intro/intro.hpp"

#include "app/core/ClassWideFields.hpp"
#include "app/intro/IntroScene.hpp"
#include "app/intro/versiontext.hpp"
#include "device/info/Info.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Text.hpp"
#include "engine/video/FullScreenMovie.hpp"
#include "tests/support/FilmFixture.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

using app::intro;
using Flags = intro::runIntro;
namespace fs = std::filesystem;

// Both markers come to 69 characters (11 + 58 here, 12 + 57 below). The tests that use VideoLines
// compare whole texts, so the number of dashes matters.
const std::string VideoStart = "Video Start" + std::string(58, '-');
const std::string VideoShowed = "Video showed" + std::string(57, '-');

// The intro's own lines ("Video ..."), in order.
std::vector<std::string> VideoLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& text : log.Texts()) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. It also lets "Video failed: ..." through, which makes an unexpected failure
        // show up in the compared lists.
        if (text.rfind("Video", 0) == 0) {
            out.push_back(text);
        }
    }
    return out;
}

// One run of the application's scenes: the intro scene (0) with the given flags and a stand-in
// for the main scene (1), over a data folder and an assets folder that outlive the run.
struct IntroRun {
    // Folders and assets root are set before the scene is loaded, so the intro finds them in
    // place. The setting itself is not read here: a test may still write it after construction and
    // have it count in the first frame.
    IntroRun(const fs::path& data, const fs::path& assets, Flags flags) {
        world.SetService<engine::UserFolders>(
            std::make_unique<engine::UserFolders>(data, data / "config"));
        world.GetService<engine::Assets>().SetRoot(assets);
        // The builder runs again whenever the intro is loaded, so the flags are captured by value
        // and given to each new component, also after LoadIntro.
        world.RegisterScene(intro::IntroScene, [flags](engine::World& w) {
            app::BuildIntroScene(w);
            w.Find("intro")->GetComponent<intro>()->IntroFlags = flags;
        });
        // The object carries the scene's name so that a test can tell that the builder ran, and
        // not just that the scene number changed.
        world.RegisterScene(intro::MainScene,
                            [](engine::World& w) { w.CreateObject("MainScene"); });
        world.LoadScene(intro::IntroScene);
    }
    // Looks the object up afresh on each call, because it goes away when the film stops. Null
    // means that no film is on screen.
    engine::FullScreenMovie* Movie() const {
        engine::SceneObject* o = world.Find("FullScreenMovie");
        return o ? o->GetComponent<engine::FullScreenMovie>() : nullptr;
    }
    // Steps until the main scene is up (at most `limit` frames); the frames it took.
    int UntilMainScene(int limit = 600) {
        int frames = 0;
        // The limit keeps a stuck intro from hanging the test. Reaching it returns `limit` as an
        // ordinary count, so a caller that only asks for "more than 20" must check the scene or
        // the stored setting as well.
        while (world.ActiveScene() != intro::MainScene && frames < limit) {
            headless.Step();
            ++frames;
        }
        return frames;
    }
    // Opens the file anew instead of asking the running world, so it reports what really reached
    // the disk. The default -1 tells a missing entry from a stored 0.
    int StoredMovie() const {
        engine::StoredSettings stored(
            fs::path(world.GetService<engine::Application>().PersistentDataPath()) /
            engine::StoredSettings::FileName);
        return stored.GetInt(intro::MovieSetting, -1);
    }
    // Only queues the touch; the intro reacts to it in a following Step.
    void Tap() {
        world.GetService<engine::Input>().InjectTouch(0, engine::TouchPhase::Began, {270, 480});
    }

    pbtest::HeadlessWorld headless;
    // Must stay below `headless`, since members are initialised in the order of declaration. Being
    // a reference, it also gives the const methods above access to the world.
    engine::World& world = headless.world;
};

class IntroTest : public ::testing::Test {
  protected:
    IntroTest() {
        // Picture and sound are equally long, so neither track outlasts the other. Half a second
        // is about 30 steps at 60 frames a second, and the frame bounds in the tests rest on that.
        fixture.pictures = 8; // half a second
        fixture.soundSeconds = 0.5;
        fs::create_directories(assets / "StreamingAssets");
        fixture.Write(assets / "StreamingAssets" / intro::MovieFile);
    }
    // isGame is static and survives the world, so a value left over here would reach the next
    // test.
    ~IntroTest() override { intro::isGame = false; }
    // Static, because the rows of the case table call it from lambdas that capture nothing. A
    // failed ASSERT leaves only this function; the calling test goes on.
    static void Store(const fs::path& folder, int shown) {
        engine::StoredSettings stored(folder / engine::StoredSettings::FileName);
        stored.SetInt(intro::MovieSetting, shown);
        ASSERT_TRUE(stored.Save().Ok());
    }

    pbtest::TempFolder data;
    pbtest::TempFolder assetsFolder;
    // Initialised from assetsFolder, so it has to be declared after it.
    fs::path assets = assetsFolder.Path();
    pbtest::FilmFixture fixture;
};

// The edge cases of the intro and the version label, one row each. Every row runs in a fresh
// world over a fresh data folder; `arrange` runs before the first frame.
TEST_F(IntroTest, EdgeCases) {
    struct Case {
        const char* edge;
        Flags flags;
        // Gets a run that is already built, so it can change services of that world or write files
        // that are read in the first frame.
        std::function<void(IntroRun&, const fs::path& data)> arrange;
        std::function<void(IntroRun&, const fs::path& data)> check;
    };
    const Case cases[] = {
        {"with IntroMovie 1 the main scene loads in the first frame",
         Flags::StartWithScreenMovieControl,
         [](IntroRun&, const fs::path& data) { Store(data, 1); },
         [](IntroRun& run, const fs::path&) {
             run.headless.Step();
             EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
             EXPECT_NE(run.world.Find("MainScene"), nullptr);
             // The whole list is compared, so a "Video Start" or "Video play" line would fail the
             // row too.
             EXPECT_EQ(VideoLines(run.headless.log),
                       (std::vector<std::string>{VideoShowed, "Video Load Next Level"}));
         }},
        {"AlwaysSkipIntro neither reads nor writes the setting", Flags::AlwaysSkipIntro,
         [](IntroRun&, const fs::path&) {},
         [](IntroRun& run, const fs::path& data) {
             run.headless.Step();
             EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
             // The service being absent shows that the setting was not even opened; the missing
             // file shows that nothing was saved.
             EXPECT_EQ(run.world.FindService<engine::StoredSettings>(), nullptr);
             EXPECT_FALSE(fs::exists(data / engine::StoredSettings::FileName));
             EXPECT_EQ(VideoLines(run.headless.log),
                       (std::vector<std::string>{"Video end", "Video Load Next Level"}));
         }},
        {"ReleaseVersionIntro plays the first run without controls", Flags::ReleaseVersionIntro,
         [](IntroRun&, const fs::path&) {},
         [](IntroRun& run, const fs::path&) {
             run.headless.Step();
             ASSERT_NE(run.Movie(), nullptr);
             EXPECT_EQ(run.Movie()->Controls(), engine::MovieControls::None);
             EXPECT_EQ(run.world.Find("SkipHint"), nullptr);
             run.Tap();
             // With controls a single step is enough for a tap to end the film, so three steps
             // leave ample time for a wrong reaction to show.
             run.headless.Step(3);
             EXPECT_NE(run.Movie(), nullptr) << "a tap stopped a film without controls";
             // Four of the film's roughly 31 frames are gone by now, which leaves about 27. More
             // than 20 therefore means that it played on to its end.
             EXPECT_GT(run.UntilMainScene(), 20);
             EXPECT_EQ(run.StoredMovie(), 1);
         }},
        {"the version label with an empty version keeps both prefixes and the blank",
         Flags::AlwaysSkipIntro,
         [](IntroRun& run, const fs::path&) {
             run.world.GetService<engine::Application>().SetVersion("");
             run.world.GetService<device::Info>().SetDeviceModel("Test Phone");
         },
         [](IntroRun& run, const fs::path&) {
             engine::SceneObject* label = run.world.CreateObject("Version");
             // The Text has to be there before versiontext is added, because the label is looked
             // up and filled at that moment, without a step.
             auto* text = label->AddComponent<engine::Text>();
             label->AddComponent<app::versiontext>();
             // The two blanks belong to the two fixed parts, "version: " and " device: ", with the
             // empty version between them.
             EXPECT_EQ(text->text, "version:  device: Test Phone");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // Declared before the run and so destroyed after it, which keeps the folder in place while
        // the world shuts down.
        pbtest::TempFolder fresh;
        IntroRun run(fresh.Path(), assets, c.flags);
        c.arrange(run, fresh.Path());
        // An ASSERT that fails inside the lambda ends only that row's check; the loop goes on with
        // the next row.
        c.check(run, fresh.Path());
    }
}

TEST_F(IntroTest, TheFirstRunShowsTheFilmWithControlsAndRemembersIt) {
    IntroRun run(data.Path(), assets, Flags::StartWithScreenMovieControl);
    run.headless.Step();
    EXPECT_TRUE(run.headless.log.Contains(VideoStart));
    EXPECT_TRUE(run.headless.log.Contains("Video play"));
    ASSERT_NE(run.Movie(), nullptr);
    EXPECT_EQ(run.Movie()->Controls(), engine::MovieControls::Minimal);
    EXPECT_NE(run.world.Find("SkipHint"), nullptr);
    // The first step, which started the film, is not part of this count.
    int frames = run.UntilMainScene();
    // Half a second of film at 60 frames a second, then the frame's end.
    EXPECT_NEAR(frames, 31, 3);
    EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
    EXPECT_EQ(run.StoredMovie(), 1);
    EXPECT_EQ(
        VideoLines(run.headless.log),
        (std::vector<std::string>{VideoStart, "Video play", "Video end", "Video Load Next Level"}));
}

TEST_F(IntroTest, ATapStopsTheFilmAndTheMainSceneLoads) {
    IntroRun run(data.Path(), assets, Flags::StartWithScreenMovieControl);
    // Five frames are well short of the film's 31, so the scene change below can only come from
    // the tap.
    run.headless.Step(5);
    ASSERT_NE(run.Movie(), nullptr);
    run.Tap();
    run.headless.Step();
    EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
    EXPECT_EQ(run.Movie(), nullptr);
    EXPECT_NE(run.world.Find("MainScene"), nullptr);
    // A film that was cut short counts as shown, just like one that ran to its end.
    EXPECT_EQ(run.StoredMovie(), 1);
}

TEST_F(IntroTest, ABrokenOrMissingFilmGoesOnToTheMainSceneWithALogLine) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* logged;
    } cases[] = {
        {"broken", [](const fs::path& f) { std::ofstream(f) << "not a film"; }, "is not a film"},
        {"missing", [](const fs::path& f) { fs::remove(f); }, "intro.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows spoil the same file and nothing restores it in between; opening the stream
        // truncates it, and remove deletes it.
        c.spoil(assets / "StreamingAssets" / intro::MovieFile);
        pbtest::TempFolder fresh;
        IntroRun run(fresh.Path(), assets, Flags::StartWithScreenMovieControl);
        // A good film takes about 31 frames, so two at most proves that the intro does not wait
        // for one that cannot play.
        EXPECT_LE(run.UntilMainScene(), 2);
        EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
        bool logged = false;
        for (const engine::LogLine& line : run.headless.log.Lines()) {
            // Level, prefix and reason have to meet in one and the same line; matches spread over
            // several lines do not count.
            logged |= line.level == engine::LogLevel::Warning &&
                      line.text.rfind("Video failed: ", 0) == 0 &&
                      line.text.find(c.logged) != std::string::npos;
        }
        EXPECT_TRUE(logged);
        EXPECT_TRUE(run.headless.log.Contains("Video Load Next Level"));
    }
}

TEST_F(IntroTest, ASecondRunSkipsTheFilm) {
    {
        // The inner block ends this run before the second starts, so the second can learn of the
        // film only from the data folder.
        IntroRun first(data.Path(), assets, Flags::StartWithScreenMovieControl);
        EXPECT_GT(first.UntilMainScene(), 20);
    }
    IntroRun second(data.Path(), assets, Flags::StartWithScreenMovieControl);
    second.headless.Step();
    EXPECT_EQ(second.world.ActiveScene(), intro::MainScene);
    EXPECT_EQ(second.Movie(), nullptr);
    EXPECT_TRUE(second.headless.log.Contains(VideoShowed));
}

TEST_F(IntroTest, AskedForAgainTheFilmPlaysWithControlsOnEveryReturnToTheIntro) {
    Store(data.Path(), 1);
    IntroRun run(data.Path(), assets, Flags::ReleaseVersionIntro);
    run.headless.Step();
    ASSERT_EQ(run.world.ActiveScene(), intro::MainScene);
    // Two rounds show that the request works again after a tapped film, even though the stored 1
    // made the first pass skip it. Controls are Minimal here, while the same flag gives None on a
    // first run.
    for (int round = 0; round < 2; ++round) {
        intro::LoadIntro();
        run.headless.Step(2);
        ASSERT_NE(run.Movie(), nullptr) << round;
        EXPECT_EQ(run.Movie()->Controls(), engine::MovieControls::Minimal);
        run.Tap();
        run.headless.Step();
        EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
    }
}

TEST_F(IntroTest, TheSkipKeySkipsTheFilmAndLeavesTheSettingForTheNextRun) {
    IntroRun run(data.Path(), assets, Flags::StartWithScreenMovieControl);
    // Set after the scene is loaded but before the first step, which is when the intro looks at
    // it.
    ASSERT_TRUE(run.world.GetService<engine::Config>().Set("intro.skip=1").Ok());
    run.headless.Step();
    EXPECT_EQ(run.world.ActiveScene(), intro::MainScene);
    EXPECT_EQ(run.world.FindService<engine::StoredSettings>(), nullptr);
    EXPECT_FALSE(run.headless.log.Contains(VideoStart));
}

TEST_F(IntroTest, SceneDataChoosesTheFlagsByName) {
    fs::create_directories(assets / "Resources");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // template is loaded.
    std::ofstream(assets / "Resources" / "Intro.json")
        << R"({"name": "intro", "components": [{"type": "intro",
               "fields": {"IntroFlags": "ReleaseVersionIntro"}}]})";
    pbtest::HeadlessWorld headless;
    auto& loader = headless.world.GetService<engine::Assets>();
    loader.SetRoot(assets);
    auto loaded = loader.LoadTemplate("Intro");
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    engine::SceneObject* o = engine::Instantiate(headless.world, *loaded.Value());
    ASSERT_NE(o->GetComponent<intro>(), nullptr);
    EXPECT_EQ(o->GetComponent<intro>()->IntroFlags, Flags::ReleaseVersionIntro);
}

TEST_F(IntroTest, AVersionLabelWithoutATextSaysSoAndStaysOff) {
    pbtest::HeadlessWorld headless;
    engine::SceneObject* label = headless.world.CreateObject("Version");
    auto* version = label->AddComponent<app::versiontext>();
    // Checked without a step: the component switches itself off while it is being added.
    EXPECT_FALSE(version->Enabled());
    bool logged = false;
    for (const engine::LogLine& line : headless.log.Lines()) {
        logged |= line.level == engine::LogLevel::Error &&
                  line.text.rfind("Text component missing!", 0) == 0;
    }
    EXPECT_TRUE(logged);
}

TEST_F(IntroTest, TheVersionLabelShowsTheBuildsVersionAndTheModel) {
    pbtest::HeadlessWorld headless;
    headless.world.GetService<device::Info>().SetDeviceModel("ThinkPad X1");
    engine::SceneObject* label = headless.world.CreateObject("Version");
    auto* text = label->AddComponent<engine::Text>();
    label->AddComponent<app::versiontext>();
    EXPECT_EQ(text->text, std::string("version: ") + PB_VERSION + " device: ThinkPad X1");
    // Overwritten so that the last check passes only if activating the object writes the label
    // again.
    text->text = "changed";
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_EQ(text->text, std::string("version: ") + PB_VERSION + " device: ThinkPad X1");
}

// The intro's registration adds isGame to the class-wide fields every run of the context starts
// from (the core puts them back without knowing the intro).
TEST(IntroClassWideFields, PutBackWithTheCoresFields) {
    // False is also the resting value, so without this line the check would pass even if nothing
    // were reset.
    intro::isGame = true;
    app::ResetClassWideFields();
    EXPECT_FALSE(intro::isGame);
}

} // namespace
