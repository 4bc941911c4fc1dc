/*
 * Writes small films into a temporary folder with FilmFixture and reads them back through
 * OpenFilm. OpenFilm and the reading calls return results that are tested for failure before their
 * value is used. NextPicture has three outcomes: a failed result, a false value at the end of the
 * film, or true with the texture and time filled in. Pictures are pulled one by one in that loop,
 * and the sound is read whole in a separate call. Other tests feed in damaged or missing files and
 * a missing decoding library, and check the error text.
 */
#include "engine/video/Film.hpp"
#include "tests/support/FilmFixture.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using engine::OpenFilm;
using engine::Texture;

// Reads a whole file unchanged; binary mode prevents any newline translation. A file that cannot
// be opened gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture's defaults are what is expected here: 64 x 96, 16 pictures at 16 a second, and one
// second of sound.
TEST(FilmTest, AFilmReadsBackAsItWasWritten) {
    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
    fixture.Write(dir / "fixture.mp4");
    auto film = OpenFilm(dir / "fixture.mp4");
    ASSERT_TRUE(film) << film.ErrorText();
    const engine::FilmInfo& info = film.Value()->Info();
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 96);
    EXPECT_DOUBLE_EQ(info.frameRate, 16);
    EXPECT_TRUE(info.hasSound);

    std::vector<double> times;
    Texture picture;
    double time = 0;
    // The first picture's colour goes to firstColor; every later one overwrites lastColor, which
    // is left with the final picture's.
    std::array<int, 3> firstColor{}, lastColor{};
    for (;;) {
        auto next = film.Value()->NextPicture(picture, time);
        ASSERT_TRUE(next) << next.ErrorText();
        // A false value is the normal end of the film, unlike a failed result, which the assertion
        // above reports.
        if (!next.Value()) {
            break;
        }
        (times.empty() ? firstColor : lastColor) = pbtest::MiddleColor(picture);
        times.push_back(time);
    }
    ASSERT_EQ(times.size(), 16u);
    // The call that reports the end leaves the texture as it was, so it still holds the last
    // picture.
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 96);
    for (size_t i = 0; i < times.size(); ++i) {
        // Picture i is due at i / 16 seconds, so picture 4 comes at 0.25.
        EXPECT_NEAR(times[i], i / 16.0, 1e-6) << i;
    }
    EXPECT_TRUE(pbtest::Near(firstColor, fixture.first)) << firstColor[0] << " " << firstColor[1];
    EXPECT_TRUE(pbtest::Near(lastColor, fixture.last)) << lastColor[0] << " " << lastColor[2];

    // The pictures are already read to their end here, so reading the sound must not depend on
    // where the picture reading stands.
    auto sound = film.Value()->ReadSound(48000);
    ASSERT_TRUE(sound) << sound.ErrorText();
    // Samples alternate between two channels, so one second at 48000 is 96000 values.
    double soundSeconds = static_cast<double>(sound.Value().size()) / 2 / 48000;
    EXPECT_NEAR(soundSeconds, 1.0, 1.0 / 16);
    float peak = 0;
    for (float v : sound.Value()) {
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_NEAR(peak, 0.4f, 0.05f);
}

// Sizes that are no multiple of the scaler's blocks, which it must not write past.
TEST(FilmTest, PicturesAreScaledToTheSizeAsked) {
    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
    fixture.width = 90;
    fixture.height = 134;
    fixture.soundSeconds = 0;
    fixture.pictures = 3;
    fixture.Write(dir / "small.mp4");
    // {0, 0} stands for an empty texture. The others are half the film's 90 x 134, an odd smaller
    // size and an odd larger one.
    const struct { int width, height; } cases[] = {{0, 0}, {45, 67}, {33, 47}, {181, 269}};
    for (const auto& c : cases) {
        auto film = OpenFilm(dir / "small.mp4");
        ASSERT_TRUE(film) << film.ErrorText();
        EXPECT_FALSE(film.Value()->Info().hasSound);
        // The texture passed in sets the size wanted; an empty one takes the film's own size.
        Texture picture =
            c.width ? Texture(c.width, c.height, engine::PixelFormat::RGB24) : Texture();
        double time = -1;
        for (int i = 0; i < fixture.pictures; ++i) {
            auto next = film.Value()->NextPicture(picture, time);
            ASSERT_TRUE(next) << next.ErrorText();
            ASSERT_TRUE(next.Value()) << "picture " << i << " at " << c.width;
            if (i == 0) {
                EXPECT_TRUE(pbtest::Near(pbtest::MiddleColor(picture), fixture.first));
            }
        }
        EXPECT_EQ(picture.width, c.width ? c.width : 90);
        EXPECT_EQ(picture.height, c.height ? c.height : 134);
        // The buffer must be exactly as long as its rows need, with no padding added at the end
        // for the scaler.
        EXPECT_EQ(picture.pixels.size(), picture.Stride() * picture.height);
        // A film without sound gives an empty list, not an error.
        auto sound = film.Value()->ReadSound(48000);
        ASSERT_TRUE(sound);
        EXPECT_TRUE(sound.Value().empty());
    }
}

// Codecs can hold pictures back until they are flushed, so a very short film loses its last ones
// if either the writing or the reading side skips that. At 16 pictures a second, 0.3 s of sound
// outlasts 3 pictures (0.19 s) but not 5 (0.31 s), so both orders of ending occur.
TEST(FilmTest, EveryPictureWrittenComesBack) {
    pbtest::TempFolder dir;
    for (int pictures : {1, 2, 3, 5, 8}) {
        for (double sound : {0.0, 0.3}) {
            pbtest::FilmFixture fixture;
            fixture.pictures = pictures;
            fixture.soundSeconds = sound;
            // The same file name is written again each round; the previous round's film object has
            // gone out of scope by then.
            fixture.Write(dir / "film.mp4");
            auto film = OpenFilm(dir / "film.mp4");
            ASSERT_TRUE(film) << film.ErrorText();
            Texture picture;
            double time = 0;
            int read = 0;
            for (;;) {
                auto next = film.Value()->NextPicture(picture, time);
                ASSERT_TRUE(next) << next.ErrorText();
                if (!next.Value()) {
                    break;
                }
                ++read;
            }
            EXPECT_EQ(read, pictures) << "with sound " << sound;
        }
    }
}

TEST(FilmTest, TheSameInputMakesTheSameFile) {
    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
    fixture.Write(dir / "a.mp4");
    fixture.Write(dir / "b.mp4");
    std::string a = Bytes(dir / "a.mp4");
    // Rules out two empty or failed files passing as equal.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, Bytes(dir / "b.mp4"));
}

TEST(FilmTest, WhatIsNoFilmIsRefusedWithItsReason) {
    pbtest::TempFolder dir;
    pbtest::FilmFixture fixture;
    fixture.Write(dir / "good.mp4");
    std::string good = Bytes(dir / "good.mp4");
    // These unnamed streams are destroyed at the end of their statements, which writes and closes
    // the files before they are opened below.
    std::ofstream(dir / "text.mp4") << "this is not a film at all";
    std::ofstream(dir / "cut.mp4", std::ios::binary) << good.substr(0, good.size() / 3);
    std::ofstream(dir / "empty.mp4");
    std::filesystem::create_directory(dir / "folder.mp4");
    // Opening a pipe for reading normally blocks until a writer comes, so the kind of file has to
    // be checked before it is opened, or this test would hang.
    ASSERT_EQ(mkfifo((dir / "pipe.mp4").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"missing.mp4", "cannot open film"},     {"text.mp4", "is not a film"},
        {"empty.mp4", "is not a film"},          {"cut.mp4", ""},
        {"folder.mp4", "is not a regular file"}, {"pipe.mp4", "is not a regular file"},
    };
    // The empty reason for cut.mp4 matches any message, as an empty string is found in every
    // string. Its error must still contain the file name.
    for (const auto& c : cases) {
        auto film = OpenFilm(dir / c.name);
        if (film && std::string(c.name) == "cut.mp4") {
            // A cut film may open; it must then end early or fail, never hang or crash.
            Texture picture;
            double time = 0;
            int pictures = 0;
            for (;;) {
                auto next = film.Value()->NextPicture(picture, time);
                if (!next || !next.Value()) {
                    break;
                }
                ++pictures;
            }
            EXPECT_LT(pictures, fixture.pictures);
            continue;
        }
        ASSERT_FALSE(film) << c.name;
        EXPECT_NE(film.ErrorText().find(c.error), std::string::npos) << film.ErrorText();
        EXPECT_NE(film.ErrorText().find(c.name), std::string::npos) << film.ErrorText();
    }
}

TEST(FilmTest, AMissingFilmLibraryIsReportedWithTheFilm) {
    pbtest::TempFolder dir;
    // Neither file exists in the folder, so the expected message also shows that the library is
    // reported before the film is looked at.
    auto film = OpenFilm(dir / "intro.mp4", dir / "libengine_video_ffmpeg.so");
    ASSERT_FALSE(film);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The loader's own reason after it is left open.
    EXPECT_EQ(film.ErrorText().rfind(
                  "film " + (dir / "intro.mp4").string() + " needs the film library: ", 0),
              0u)
        << film.ErrorText();
}

TEST(FilmTest, TheBuiltLibraryIsFound) {
    // An absolute path does not depend on the working directory or on the loader's search path.
    EXPECT_TRUE(engine::DefaultFilmLibrary().is_absolute()) << engine::DefaultFilmLibrary();
}

} // namespace
