/*
 * Round-trips short sine tones: WriteTone encodes each one into a temporary folder, and the clip
 * decoder reads it back from a file, from a byte buffer or through the Assets service. The Formats
 * table drives both the decoding test and the damaged-data test, so a row added there is covered
 * by both. The last test sets up a Resources tree, points Assets at its root and then loads clips
 * and a template by path.
 */
#include "engine/audio/AudioClip.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioSource.hpp"
#include "tests/engine/audio/AudioTestClips.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using engine::AudioClip;

// The iterator pair copies the bytes unformatted, so whitespace in the sound data survives. A file
// that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Format {
    const char* ext;
    int format;
    int rate;
    int channels;
};

// Rates and channel counts differ between rows, so a decoder that assumed one fixed value would
// fail on some row.
const Format Formats[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1},
    {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1},
    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2},
    {".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 32000, 1},
};

TEST(AudioClipTest, DecodesEachFormatWithItsLengthAndName) {
    pbtest::TempFolder dir;
    for (const Format& f : Formats) {
        SCOPED_TRACE(f.ext);
        auto file = dir / (std::string("tone") + f.ext);
        // Half as many frames as the rate makes every tone 0.5 s long, e.g. 24000 frames at 48000
        // Hz.
        ASSERT_TRUE(pbtest::WriteTone(file, f.format, f.rate / 2, f.rate, f.channels));
        auto clip = AudioClip::DecodeFile(file);
        ASSERT_TRUE(clip.Ok()) << clip.ErrorText();
        EXPECT_EQ((*clip)->name, "tone");
        EXPECT_EQ((*clip)->channels, f.channels);
        EXPECT_EQ((*clip)->frequency, f.rate);
        EXPECT_NEAR((*clip)->Length(), 0.5f, 0.001f);
    }
}

TEST(AudioClipTest, CorruptOrTruncatedDataFailsWithATextAndNoClip) {
    pbtest::TempFolder dir;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"noise", std::vector<uint8_t>(300, 0x5a)});
    for (const Format& f : Formats) {
        auto file = dir / (std::string("long") + f.ext);
        ASSERT_TRUE(pbtest::WriteTone(file, f.format, f.rate * 2, f.rate, f.channels));
        auto bytes = ReadAll(file);
        // Forty bytes keep the start of the file and little else. The two-second tone makes the
        // file long enough for this range.
        cases.push_back({std::string("header of ") + f.ext, {bytes.begin(), bytes.begin() + 40}});
        // Here the start of the file is intact and the data stops midway, which must be an error
        // and not a shorter clip.
        cases.push_back(
            {std::string("half of ") + f.ext, {bytes.begin(), bytes.begin() + bytes.size() / 2}});
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto clip = AudioClip::Decode(bytes, "broken");
        ASSERT_FALSE(clip.Ok());
        EXPECT_NE(clip.ErrorText().find("broken"), std::string::npos) << clip.ErrorText();
    }
}

TEST(AudioClipTest, LoadsFromResourcesByPath) {
    pbtest::TempFolder dir;
    std::filesystem::create_directories(dir / "Resources/Sounds");
    ASSERT_TRUE(pbtest::WriteTone(dir / "Resources/Sounds/click.ogg",
                                  SF_FORMAT_OGG | SF_FORMAT_VORBIS, 4800, 48000, 1));
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // looks for it.
    std::ofstream(dir / "Resources/Sounds/bad.wav") << "RIFF not really";
    pbtest::HeadlessWorld headless;
    auto& assets = headless.world.GetService<engine::Assets>();
    assets.SetRoot(dir.Path());

    // The path is relative to Resources and has no extension; the clip is named after its last
    // part.
    auto clip = assets.Load<AudioClip>("Sounds/click");
    ASSERT_TRUE(clip.Ok()) << clip.ErrorText();
    EXPECT_EQ((*clip)->name, "click");
    EXPECT_NEAR((*clip)->Length(), 0.1f, 1e-4f);
    EXPECT_FALSE(assets.Load<AudioClip>("Sounds/bad").Ok());
    EXPECT_FALSE(assets.Load<AudioClip>("Sounds/none").Ok());

    // A template's audio source names its clip by path and starts on its own.
    std::ofstream(dir / "Resources/Speaker.json") << R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": "Sounds/click", "volume": 0.5,
                                           "loop": true, "pitch": 2}}]})";
    auto speaker = assets.LoadTemplate("Speaker");
    ASSERT_TRUE(speaker.Ok()) << speaker.ErrorText();
    auto* source =
        engine::Instantiate(headless.world, **speaker)->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    // The path in the template must resolve to the clip loaded above, not to a second copy of it.
    EXPECT_EQ(source->clip, *clip);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

} // namespace
