// The songs we ship: each clip, lyric and timing table comes from the same notes, and the
// highlight reaches every syllable within 0.15 s of its note.
#include "app/page_behaviours/KaraokeText.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tools/sounds/Songs.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace {

// Loads each song's clip, lyric and table through the asset service and compares them with the
// note list in tools::sounds, then plays the first song on a KaraokeText and follows endChar frame
// by frame. Both tests take SongTiming as the reference: pairs of an onset in seconds and the
// running count of lyric characters sung by then. CountChars measures the lyric in that unit by
// skipping UTF-8 continuation bytes, so a two-byte letter counts once. SetUp has to set the asset
// root before a test loads anything.
int CountChars(const std::string& s) {
    int n = 0;
    for (char c : s) {
        n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    }
    return n;
}

class ShippedSongsTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        world.GetService<engine::Assets>().SetRoot(std::filesystem::path(PB_SOURCE_DIR) / "assets");
    }
};

TEST_F(ShippedSongsTest, TablesAreMonotonicCoverTheLyricAndFallOnTheNotes) {
    auto& assets = world.GetService<engine::Assets>();
    ASSERT_GE(tools::sounds::Songs().size(), 3u);
    for (const tools::sounds::Song& song : tools::sounds::Songs()) {
        SCOPED_TRACE(song.name);
        auto clip = assets.Load<engine::AudioClip>("Sounds/Songs/" + song.name);
        ASSERT_TRUE(clip.Ok()) << clip.ErrorText();
        EXPECT_NEAR((*clip)->Length(), song.seconds, 0.05);
        EXPECT_GE((*clip)->Length(), 30.0f);
        EXPECT_LE((*clip)->Length(), 60.0f);
        auto lyric = assets.Load<engine::TextAsset>("Songs/" + song.name + "_lyrics");
        ASSERT_TRUE(lyric.Ok());
        EXPECT_EQ((*lyric)->text, song.lyric);
        auto tableText = assets.Load<engine::TextAsset>("Songs/" + song.name);
        ASSERT_TRUE(tableText.Ok());
        const app::KaraokeTable table = app::KaraokeParseTable((*tableText)->text);
        const auto onsets = tools::sounds::SongTiming(song);
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(table.size(), onsets.size());

        std::vector<std::pair<double, int>> entries;
        for (const auto& [key, value] : table) {
            double at = 0;
            // Keys are text and have to be sorted as numbers: as strings "10.2" would come before
            // "9.8". A key that does not parse leaves the time at 0.
            std::from_chars(key.data(), key.data() + key.size(), at);
            entries.emplace_back(at, value);
        }
        std::sort(entries.begin(), entries.end());
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            // Each entry is a note's onset, at most a tenth early, with what the note sings.
            EXPECT_LE(entries[i].first, onsets[i].first + 1e-6);
            // For an onset of 12.34 a key of 12.3 passes, while 12.2 is too early and 12.4 too
            // late. The 1e-6 absorbs rounding in the parsed decimals.
            EXPECT_GT(entries[i].first, onsets[i].first - 0.1 - 1e-6);
            EXPECT_EQ(entries[i].second, onsets[i].second);
            if (i > 0) {
                EXPECT_GT(entries[i].first, entries[i - 1].first);
                EXPECT_GT(entries[i].second, entries[i - 1].second);
            }
            // The note is heard: the clip is not quiet just after the onset.
            const auto& samples = (*clip)->samples;
            // Seconds times the sample rate gives the first index to look at. The window of 2400
            // samples is 50 ms at 48 kHz, and an onset past the end of the clip leaves the peak at
            // 0, which fails.
            const size_t from = static_cast<size_t>(onsets[i].first * (*clip)->frequency);
            float loudest = 0;
            for (size_t s = from; s < from + 2400 && s < samples.size(); ++s) {
                loudest = std::max(loudest, std::fabs(samples[s]));
            }
            EXPECT_GT(loudest, 0.05f);
        }
        EXPECT_EQ(entries.back().second, CountChars(song.lyric));
    }
}

TEST_F(ShippedSongsTest, TheHighlightReachesEachSyllableInTime) {
    auto& assets = world.GetService<engine::Assets>();
    const tools::sounds::Song& song = tools::sounds::Songs().front();
    // The clip, table and text are all assigned before EndConstruction, so the first Step runs on
    // a complete object.
    engine::SceneObject* o = world.CreateObjectUnderConstruction("Song");
    auto* source = o->AddComponent<engine::AudioSource>();
    source->clip = *assets.Load<engine::AudioClip>("Sounds/Songs/" + song.name);
    auto* karaoke = o->AddComponent<app::KaraokeText>();
    karaoke->_audio = source->clip;
    karaoke->fileTextKaraoke = *assets.Load<engine::TextAsset>("Songs/" + song.name);
    karaoke->TextKaraokeArea = song.lyric;
    karaoke->endChar = 0;
    karaoke->karaokeText.emplace_back(world.CreateObject("Lines", o)->AddComponent<engine::Text>());
    world.EndConstruction(o);
    Step();

    const auto onsets = tools::sounds::SongTiming(song);
    size_t next = 0;
    // Playback that stops early, or never starts, also leaves this loop; the final check on next
    // then reports the notes that were not reached.
    while (source->IsPlaying() && next < onsets.size()) {
        Step();
        const double at = source->GetTime();
        // One frame can pass several notes, so this is a loop. A note at 4.0 is checked in the
        // first frame whose time is 4.15 or later.
        while (next < onsets.size() && at >= onsets[next].first + 0.15) {
            EXPECT_GE(karaoke->endChar, onsets[next].second) << "note " << next << " at " << at;
            ++next;
        }
        // Never ahead of the music by more than a tenth of a second.
        for (size_t i = next; i < onsets.size(); ++i) {
            // Skips notes that may already be lit and tests the first one beyond the margin. At
            // 5.0 with notes at 5.05 and 5.4, only the second is tested. One test is enough, since
            // the counts grow from note to note.
            if (onsets[i].first > at + 0.1 + 1e-6) {
                EXPECT_LT(karaoke->endChar, onsets[i].second) << "at " << at;
                break;
            }
        }
    }
    EXPECT_EQ(next, onsets.size());
}

} // namespace
