/*
 * Runs VideoPlayer against the simulated clock of a headless world, where Step moves time on by a
 * fixed amount. Play only starts the opening; the first Step brings the player to Playing with its
 * first picture, or to Failed. From then on the picture is chosen by the time passed, so the
 * counts can be predicted for each frame. The tests follow GetState, PicturesShown and
 * PicturesDropped up to the end, a Stop or the player's destruction.
 */
#include "engine/video/VideoPlayer.hpp"

#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "tests/support/FilmFixture.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using engine::VideoPlayer;
using State = VideoPlayer::State;

class VideoPlayerTest : public pbtest::WorldTest {
  protected:
    // The listener sits on the same object so that the film's sound is heard in the mix, which the
    // first test measures.
    VideoPlayer* MakePlayer() {
        engine::SceneObject* o = world.CreateObject("Player");
        o->AddComponent<engine::AudioListener>();
        return o->AddComponent<VideoPlayer>();
    }
    // Pictures shown after each frame until the film stops (at most `limit` frames).
    std::vector<long> PlayThrough(VideoPlayer* player, int limit = 600) {
        std::vector<long> shown;
        // The limit, ten seconds at 60 frames a second, keeps a player that never stops from
        // looping for good.
        while (player->IsPlaying() && static_cast<int>(shown.size()) < limit) {
            Step();
            shown.push_back(player->PicturesShown());
        }
        return shown;
    }

    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
};

TEST_F(VideoPlayerTest, EveryPictureShowsWhenTheSimulatedClockReachesIt) {
    fixture.Write(dir / "film.mp4");
    VideoPlayer* player = MakePlayer();
    player->Play(dir / "film.mp4");
    EXPECT_EQ(player->GetState(), State::Opening);

    // The first frame shows picture 1 at film time 0, so the frames recorded later start at 1/60
    // s.
    Step();
    ASSERT_EQ(player->GetState(), State::Playing) << player->FailureText();
    EXPECT_EQ(player->PicturesShown(), 1);
    EXPECT_EQ(player->Picture()->width, 64);
    EXPECT_EQ(player->Picture()->height, 96);
    EXPECT_TRUE(pbtest::Near(pbtest::MiddleColor(*player->Picture()), fixture.first));
    ASSERT_NE(player->Sound(), nullptr);
    EXPECT_TRUE(player->Sound()->IsPlaying());
    EXPECT_NEAR(player->SoundLength(), 1.0, 1.0 / fixture.frameRate);

    std::vector<long> shown = PlayThrough(player);
    EXPECT_EQ(player->GetState(), State::Ended) << player->FailureText();
    EXPECT_EQ(player->PicturesShown(), fixture.pictures);
    EXPECT_EQ(player->PicturesDropped(), 0);
    EXPECT_TRUE(pbtest::Near(pbtest::MiddleColor(*player->Picture()), fixture.last));
    // Picture k of a 16-per-second film is due at k/16 s: at frame ceil(3.75 k) of 60 a second.
    for (size_t frame = 0; frame < shown.size(); ++frame) {
        double t = (frame + 1) / 60.0;
        // At 15/60 s the film is 0.25 x 16 = 4 pictures along, so the fifth is showing. The small
        // addition keeps rounding from turning such an exact 4 into 3, and the minimum holds the
        // last picture until the sound ends.
        long due = std::min<long>(fixture.pictures, static_cast<long>(t * 16 + 1e-6) + 1);
        EXPECT_EQ(shown[frame], due) << "frame " << frame + 1;
    }
    // The film is as long as its sound: about a second, to within a frame.
    EXPECT_NEAR(shown.size() / 60.0, 1.0, 1.0 / 16);
    // The null output plays nothing but records the loudest value it was given, which shows that
    // the sound reached the mixer.
    EXPECT_GT(static_cast<engine::NullAudioOutput&>(world.GetService<engine::AudioMixer>().Output())
                  .Peak(),
              0.1f);
}

TEST_F(VideoPlayerTest, TwoRunsShowTheSamePicturesOnTheSameFrames) {
    fixture.Write(dir / "film.mp4");
    std::vector<long> runs[2];
    for (auto& run : runs) {
        VideoPlayer* player = MakePlayer();
        player->Play(dir / "film.mp4");
        run = PlayThrough(player);
        // Removed at once so that the second run begins with no player or listener left from the
        // first.
        world.DestroyImmediate(&player->Object());
    }
    // Compares the counts frame by frame, so a picture that is one frame late because of thread
    // timing makes the runs differ.
    EXPECT_EQ(runs[0], runs[1]);
}

// NOTE: a world of its own (one world at a time), stepping 0.1 s a frame.
TEST(VideoPlayerSlowFramesTest, FramesSlowerThanTheFilmDropPicturesButKeepItsTime) {
    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
    fixture.soundSeconds = 0;
    fixture.Write(dir / "film.mp4");
    pbtest::HeadlessWorld slow(0.1f);
    engine::SceneObject* o = slow.world.CreateObject("Player");
    auto* player = o->AddComponent<VideoPlayer>();
    player->Play(dir / "film.mp4");
    int frames = 0;
    // The frame count is capped so that a player that never ends fails the checks below.
    while (player->IsPlaying() && frames < 100) {
        slow.Step();
        ++frames;
    }
    EXPECT_EQ(player->GetState(), State::Ended);
    // Eleven frames, 0.1 s apart, cover the second of film; the rest of its 16 pictures are
    // replaced within their frame.
    EXPECT_EQ(frames, 11);
    // Shown counts the replaced pictures as well. At 0.2 s the film is 3.2 pictures along, so the
    // fourth shows and the third is dropped; over the whole second 5 of 16 go this way.
    EXPECT_EQ(player->PicturesShown(), fixture.pictures);
    EXPECT_EQ(player->PicturesDropped(), fixture.pictures - 11);
    EXPECT_TRUE(pbtest::Near(pbtest::MiddleColor(*player->Picture()), fixture.last));
}

// The scale is the smaller of the two ratios of box to film. For {32, 32} that is 32 / 96, and 64
// / 3 = 21.3 becomes 21. A zero box keeps the film's own size.
TEST_F(VideoPlayerTest, PicturesAreScaledToFitTheBoxAtTheirProportions) {
    fixture.soundSeconds = 0;
    fixture.Write(dir / "film.mp4");
    const struct {
        engine::Vec2 box;
        int width, height;
    } cases[] = {{{0, 0}, 64, 96}, {{100, 300}, 100, 150}, {{300, 96}, 64, 96}, {{32, 32}, 21, 32}};
    for (const auto& c : cases) {
        VideoPlayer* player = MakePlayer();
        player->Play(dir / "film.mp4", c.box);
        Step();
        ASSERT_EQ(player->GetState(), State::Playing) << player->FailureText();
        EXPECT_EQ(player->Picture()->width, c.width) << c.box.x << "x" << c.box.y;
        EXPECT_EQ(player->Picture()->height, c.height) << c.box.x << "x" << c.box.y;
        // A silent film gets no audio source at all, so callers must check for null.
        EXPECT_EQ(player->Sound(), nullptr);
        world.DestroyImmediate(&player->Object());
    }
}

TEST_F(VideoPlayerTest, StoppingEndsThePicturesAndTheSound) {
    fixture.Write(dir / "film.mp4");
    VideoPlayer* player = MakePlayer();
    player->Play(dir / "film.mp4");
    Step(10);
    long shown = player->PicturesShown();
    player->Stop();
    EXPECT_EQ(player->GetState(), State::Stopped);
    // The audio source is still there after Stop, only no longer playing.
    EXPECT_FALSE(player->Sound()->IsPlaying());
    Step(10);
    // Ten more frames would have brought further pictures if the player were still following the
    // clock.
    EXPECT_EQ(player->PicturesShown(), shown);
}

TEST_F(VideoPlayerTest, AFilmThatCannotPlayFailsWithItsReason) {
    std::ofstream(dir / "broken.mp4") << "no film here";
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {{dir / "broken.mp4", "is not a film"}, {dir / "gone.mp4", "cannot open film"}};
    for (const auto& c : cases) {
        VideoPlayer* player = MakePlayer();
        player->Play(c.file);
        // Play reports nothing itself; both a bad file and a missing one show up as Failed after
        // the next frame.
        Step();
        EXPECT_EQ(player->GetState(), State::Failed);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_NE(player->FailureText().find(c.reason), std::string::npos) << player->FailureText();
        EXPECT_EQ(player->PicturesShown(), 0);
        world.DestroyImmediate(&player->Object());
    }
}

// The film lasts about a second and only three frames have passed, so the player is destroyed
// mid-film. The test passes if that call returns and the world can still step afterwards.
TEST_F(VideoPlayerTest, DestroyingAPlayingPlayerStopsItsThread) {
    fixture.Write(dir / "film.mp4");
    VideoPlayer* player = MakePlayer();
    player->Play(dir / "film.mp4");
    Step(3);
    world.DestroyImmediate(&player->Object());
    Step();
}

} // namespace
