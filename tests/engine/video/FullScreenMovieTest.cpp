/*
 * Plays a film over the whole screen in a headless world and checks how it ends: by the user, at
 * the film's end, through an error or with its scene. Play returns a handle that outlives the
 * movie's scene object. The handle reports that it is done, and after one more Step the object is
 * gone from the world. The fixture writes one film for each test and sets a 100 x 300 screen,
 * narrower in proportion than the film.
 */
#include "engine/video/FullScreenMovie.hpp"

#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/video/VideoPlayer.hpp"
#include "tests/support/FilmFixture.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::FullScreenMovie;
using engine::KeyCode;
using engine::MovieControls;

class FullScreenMovieTest : public pbtest::WorldTest {
  protected:
    FullScreenMovieTest() {
        world.GetService<engine::Screen>().SetSize(100, 300);
        fixture.Write(dir / "film.mp4");
    }
    // Assumes three bytes a pixel, so column x starts 3x bytes into its row.
    std::array<int, 3> Pixel(const engine::Texture& frame, int x, int y) {
        const uint8_t* p = frame.Row(y) + static_cast<size_t>(x) * 3;
        return {p[0], p[1], p[2]};
    }

    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
};

// Minimal controls show a hint and let a tap, a click or Escape stop the film; another key does
// not. With no controls, none of the three stops it.
TEST_F(FullScreenMovieTest, WhatStopsTheFilmDependsOnItsControls) {
    enum class Act { Tap, Click, Escape, Key };
    const struct {
        MovieControls controls;
        Act act;
        bool stops;
    } cases[] = {
        {MovieControls::Minimal, Act::Tap, true},    {MovieControls::Minimal, Act::Click, true},
        {MovieControls::Minimal, Act::Escape, true}, {MovieControls::Minimal, Act::Key, false},
        {MovieControls::None, Act::Tap, false},      {MovieControls::None, Act::Click, false},
        {MovieControls::None, Act::Escape, false},
    };
    auto& input = world.GetService<engine::Input>();
    for (const auto& c : cases) {
        auto movie = FullScreenMovie::Play(world, dir / "film.mp4", c.controls);
        // The film is already running for a few frames when the input arrives.
        Step(5);
        EXPECT_EQ(world.Find("SkipHint") != nullptr, c.controls == MovieControls::Minimal);
        switch (c.act) {
        case Act::Tap:
            input.InjectTouch(0, engine::TouchPhase::Began, {50, 150});
            break;
        case Act::Click:
            // The pointer is not moved first, as a click counts wherever it is.
            input.InjectMouseButton(0, true);
            break;
        case Act::Escape:
            input.InjectKey(KeyCode::Escape, true);
            break;
        case Act::Key:
            input.InjectKey(KeyCode::A, true);
            break;
        }
        Step();
        EXPECT_EQ(movie->IsDone(), c.stops) << static_cast<int>(c.act);
        EXPECT_EQ(movie->StoppedByUser(), c.stops);
        EXPECT_FALSE(movie->Failed());
        Step();
        // The object goes one frame after the movie is done, hence the second Step above.
        EXPECT_EQ(world.Find("FullScreenMovie") == nullptr, c.stops);
        // All four inputs are released whichever was pressed, so the next case does not start with
        // one held down.
        input.InjectTouch(0, engine::TouchPhase::Ended, {50, 150});
        input.InjectMouseButton(0, false);
        input.InjectKey(KeyCode::Escape, false);
        input.InjectKey(KeyCode::A, false);
        // A movie that was not stopped is still playing; left there, it would be found by the next
        // case's checks.
        if (auto* left = world.Find("FullScreenMovie")) {
            world.DestroyImmediate(left);
        }
        Step();
    }
}

TEST_F(FullScreenMovieTest, TheFilmFillsTheScreenAtItsProportionsOnBlack) {
    auto& renderer = world.GetService<engine::Renderer>();
    // Makes Step draw the frame that is read back below.
    renderer.SetAutoRender(true);
    auto movie = FullScreenMovie::Play(world, dir / "film.mp4", MovieControls::None);
    Step();
    engine::Texture frame = renderer.ReadFrame();
    // A 64 x 96 film on a 100 x 300 screen: 100 x 150 in the middle, black above and below.
    EXPECT_TRUE(pbtest::Near(Pixel(frame, 50, 150), fixture.first)) << Pixel(frame, 50, 150)[0];
    // The scale is the smaller of 100 / 64 and 300 / 96, about 1.56, which makes the film 150 high
    // with 75 rows above and below. Rows 78 and 222 are just inside it, rows 70 and 230 just
    // outside.
    EXPECT_TRUE(pbtest::Near(Pixel(frame, 2, 78), fixture.first));
    EXPECT_TRUE(pbtest::Near(Pixel(frame, 97, 222), fixture.first));
    for (int y : {0, 70, 230, 299}) {
        EXPECT_EQ(Pixel(frame, 50, y), (std::array<int, 3>{0, 0, 0})) << y;
    }
}

TEST_F(FullScreenMovieTest, AFilmPlaysToItsEndAndItsMovieGoes) {
    auto movie = FullScreenMovie::Play(world, dir / "film.mp4", MovieControls::Minimal);
    int frames = 0;
    // The cap of 300 frames, five seconds, turns a film that never ends into a failure instead of
    // a hang.
    while (!movie->IsDone() && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(movie->IsDone());
    EXPECT_FALSE(movie->StoppedByUser());
    EXPECT_FALSE(movie->Failed()) << movie->FailureText();
    // The tolerance is two pictures, 0.125 s, or about 7 frames at 60 a second.
    EXPECT_NEAR(frames / 60.0, 1.0, 2.0 / 16);
    Step();
    EXPECT_EQ(world.Find("FullScreenMovie"), nullptr);
}

TEST_F(FullScreenMovieTest, ABrokenFilmEndsAtOnceWithItsReason) {
    std::ofstream(dir / "broken.mp4") << "not a film";
    auto movie = FullScreenMovie::Play(world, dir / "broken.mp4", MovieControls::Minimal);
    // Play itself returns a handle even for a bad file; the failure shows on it after the first
    // frame.
    Step();
    ASSERT_TRUE(movie->IsDone());
    EXPECT_TRUE(movie->Failed());
    EXPECT_NE(movie->FailureText().find("broken.mp4"), std::string::npos) << movie->FailureText();
}

TEST_F(FullScreenMovieTest, AMovieTakenAwayWithItsSceneIsDone) {
    auto movie = FullScreenMovie::Play(world, dir / "film.mp4", MovieControls::Minimal);
    Step(2);
    world.LoadScene(1);
    Step();
    // Nobody stopped the film and it did not reach its end, yet the handle must report done, or
    // code waiting on it would wait for good.
    EXPECT_TRUE(movie->IsDone());
    EXPECT_EQ(world.Find("FullScreenMovie"), nullptr);
}

} // namespace
