// The karaoke display: time keys, the timing table, the two slots and the highlight over a song.
#include "app/page_behaviours/KaraokeText.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ReadFile.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <locale>

namespace {

using app::KaraokeText;

// Drives the karaoke display from its helpers up to a whole song. The free functions for keys and
// tables are tested on plain values; the rest builds a karaoke object with Make, steps the world
// and compares the text elements with strings assembled from these two tags. The first frame
// starts the component and the display is drawn from the second, so most checks follow at least
// two steps. Positions such as endChar count from the start of the lyric, with a newline counting
// as one.
const std::string Red = "<color=#FF0000FF>";
const std::string End = "</color>";

std::string Key(float seconds) {
    char buffer[48];
    // The result is copied into a string here because the buffer it may point into ends with this
    // call.
    return std::string(app::KaraokeTimeKey(seconds, buffer));
}

TEST(KaraokeTimeKey, PositionsGiveTheirKeysInAnyLocale) {
    // Tenths are cut, not rounded: 59.99 gives "59.9". A whole number has no decimal part, so 7
    // gives "7" while 7.06 gives "7.0", and even 0.00001 gives "0.0" and not "0".
    const std::vector<std::pair<float, std::string>> cases = {
        {12.37f, "12.3"}, {0.05f, "0.0"}, {12.0f, "12"},    {7.0f, "7"},       {7.06f, "7.0"},
        {0.0f, "0"},      {0.5f, "0.5"},  {59.99f, "59.9"}, {0.00001f, "0.0"}, {123.45f, "123.4"},
    };
    for (const auto& [seconds, key] : cases) {
        EXPECT_EQ(Key(seconds), key) << seconds;
    }
    // NOTE: a locale whose decimal separator is ","; skipped where the machine has none.
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "C.UTF-8"}) {
        // setlocale returns null for a locale the machine lacks and leaves the current one in
        // place, so the separator is read only after a successful switch.
        if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
            comma = name;
            break;
        }
    }
    for (const auto& [seconds, key] : cases) {
        EXPECT_EQ(Key(seconds), key) << seconds << " in " << (comma ? comma : "C");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST(KaraokeTable, ReadsNumbersAndNumericStrings) {
    // The string "10" is read as the number 10, while the entry whose value is no number is
    // dropped without spoiling the others. Empty text, broken JSON and an array in place of an
    // object each give an empty table.
    app::KaraokeTable t = app::KaraokeParseTable(R"({"0.5": 3, "1.2": "10", "2": 14, "x": "a"})");
    EXPECT_EQ(t, (app::KaraokeTable{{"0.5", 3}, {"1.2", 10}, {"2", 14}}));
    EXPECT_TRUE(app::KaraokeParseTable("").empty());
    EXPECT_TRUE(app::KaraokeParseTable("{broken").empty());
    EXPECT_TRUE(app::KaraokeParseTable("[1, 2]").empty());
}

TEST(KaraokeTable, TidyingDropsRepeatsAndLeadingZeros) {
    // 0.1 goes because nothing is sung yet, and 0.45 because it repeats the 2 already reached at
    // 0.4.
    app::KaraokeTable t = {{"0.1", 0}, {"0.4", 2}, {"0.45", 2}, {"0.9", 5}};
    EXPECT_EQ(app::KaraokeTidyTable(t), (app::KaraokeTable{{"0.4", 2}, {"0.9", 5}}));
    // Sorted by time, not by text: 10.0 comes after 2.0.
    app::KaraokeTable u = {{"10.0", 9}, {"2.0", 4}, {"2.05", 4}, {"3,27", 6}};
    // 2.05 repeats the 4 of 2.0 and goes; "3,27" is read with its comma as a decimal point and cut
    // to the key "3.2".
    EXPECT_EQ(app::KaraokeTidyTable(u), (app::KaraokeTable{{"10.0", 9}, {"2.0", 4}, {"3.2", 6}}));
    EXPECT_EQ(app::KaraokeTableText({{"10.0", 9}, {"2.0", 4}}),
              "{\n  \"2.0\": 4,\n  \"10.0\": 9\n}\n");
}

TEST(KaraokeHalfEnd, TheTagInTheSecondHalfOfTheLine) {
    EXPECT_FALSE(KaraokeText::TestHalfEnd("ab" + End, End)); // short line
    EXPECT_FALSE(KaraokeText::TestHalfEnd("abcd" + End + "efgh", End));
    // Here the tag starts at index 10 of 19 characters; in the line before it starts at index 4 of
    // 16.
    EXPECT_TRUE(KaraokeText::TestHalfEnd("abcdefghij" + End + "k", End));
    EXPECT_FALSE(KaraokeText::TestHalfEnd("abc", End));
}

class KaraokeTextTest : public pbtest::WorldTest {
  protected:
    KaraokeText* karaoke = nullptr;
    // Borrowed pointers into the current karaoke object. Make appends to the list, so a test that
    // builds a second object clears it first, or Shown(0) would still read the old element.
    std::vector<engine::Text*> texts;

    // A karaoke object with `elements` text elements; a song clip of `seconds` when given.
    KaraokeText& Make(const std::string& lyric, int end, float seconds = 0, int elements = 1,
                      const std::string& table = "") {
        // Clip, lyric, table and text elements are all attached while the object is under
        // construction, so the component finds them when it starts.
        engine::SceneObject* o = world.CreateObjectUnderConstruction("Karaoke");
        if (seconds > 0) {
            auto* source = o->AddComponent<engine::AudioSource>();
            // One silent channel at 48000 samples a second: 5 seconds need 240000 zeros. Only the
            // length matters to the display.
            source->clip = engine::AudioClip::FromSamples(
                "song", 1, 48000, std::vector<float>(static_cast<size_t>(seconds * 48000), 0.0f));
        }
        karaoke = o->AddComponent<KaraokeText>();
        karaoke->TextKaraokeArea = lyric;
        karaoke->endChar = end;
        if (seconds > 0) {
            karaoke->_audio = o->GetComponent<engine::AudioSource>()->clip;
        }
        // Without a table text the component gets no asset at all, which differs from the empty
        // table "{}".
        if (!table.empty()) {
            karaoke->fileTextKaraoke = std::make_shared<engine::TextAsset>();
            karaoke->fileTextKaraoke->text = table;
        }
        for (int i = 0; i < elements; ++i) {
            auto* text =
                world.CreateObject("Line" + std::to_string(i), o)->AddComponent<engine::Text>();
            texts.push_back(text);
            karaoke->karaokeText.emplace_back(text);
        }
        world.EndConstruction(o);
        return *karaoke;
    }
    const std::string& Shown(int i = 0) const { return texts[static_cast<size_t>(i)]->text; }
};

TEST_F(KaraokeTextTest, ThreeShortLinesWithTheHighlightInTheSecond) {
    Make("ab\ncd\nef", 4, 0, 2);
    Step(2);
    for (int i = 0; i < 2; ++i) {
        // Position 4 falls after "ab", the newline and "c". The colour is closed before the
        // newline and opened again after it, so each slot has its own pair of tags. Both elements
        // show the same text, and "ef" has no slot yet.
        EXPECT_EQ(Shown(i), Red + "ab" + End + "\n" + Red + "c" + End + "d");
    }
    // The lyric field keeps the closing tag at the end position but no opening one.
    EXPECT_EQ(karaoke->TextKaraokeArea, "ab\nc" + End + "d\nef");
}

struct SlotCase {
    std::string what;
    std::string lyric;
    int end;
    int startChar;
    std::string shown;
};

TEST_F(KaraokeTextTest, SlotsKeepEvenLinesAboveAndOddLinesBelow) {
    const std::string lyric = "one two three\nfour five six\nseven eight\nnine ten";
    // Each of the first two lines has 13 characters and a newline, so the second starts at 14 and
    // the third at 28: 14 + 2 colours "fo" and 28 + 3 colours "sev". The end 500 is pulled back to
    // 48, the lyric's length. With start 5 and end 1 the end becomes 5, yet the colour still opens
    // at the line's beginning.
    const std::vector<SlotCase> cases = {
        {"nothing sung", lyric, 0, 0, Red + End + "one two three\nfour five six"},
        {"first line half", lyric, 3, 0, Red + "one" + End + " two three\nfour five six"},
        {"second line early", lyric, 14 + 2, 0,
         Red + "one two three" + End + "\n" + Red + "fo" + End + "ur five six"},
        {"second line past half: the third shows above", lyric, 14 + 10, 0,
         "seven eight\n" + Red + "four five " + End + "six"},
        {"third line sung, second stays below coloured", lyric, 28 + 3, 0,
         Red + "sev" + End + "en eight\n" + Red + "four five six" + End},
        {"past the end clamps", lyric, 500, 0,
         Red + "seven eight" + End + "\n" + Red + "nine ten" + End},
        {"end raised to the start", lyric, 1, 5, Red + "one t" + End + "wo three\nfour five six"},
        {"one line", "la la", 2, 0, Red + "la" + End + " la\n"},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        texts.clear();
        Make(c.lyric, c.end);
        karaoke->startChar = c.startChar;
        Step(2);
        EXPECT_EQ(Shown(), c.shown);
        // Destroyed at once, with its text elements, so that the next case steps a world with a
        // single karaoke object.
        world.DestroyImmediate(&karaoke->Object());
    }
}

TEST_F(KaraokeTextTest, MarkupIsStrippedEveryFrameAndNeverCutInsideATag) {
    // A highlight that lands anywhere, accented letters included: every slot reads back as the
    // plain lyric once its tags are taken out, and every tag is whole.
    const std::string lyric = "Sing, \xc3\xa9l\xc3\xa9phant!\nThe moon is up";
    // The lyric has 30 characters with its newline but 32 bytes, as each accented letter takes
    // two.
    for (int end = 0; end <= 30; ++end) {
        texts.clear();
        Make(lyric, end);
        // A third step draws over a lyric that already holds a tag from the frame before, which
        // must be taken out first.
        Step(3);
        const std::string& shown = Shown();
        size_t at = 0;
        while ((at = shown.find('<', at)) != std::string::npos) {
            const size_t close = shown.find('>', at);
            // Has to stop the test: with no closing bracket the length and the next search
            // position below would be meaningless.
            ASSERT_NE(close, std::string::npos);
            const std::string tag = shown.substr(at, close - at + 1);
            EXPECT_TRUE(tag == Red || tag == End) << tag << " at end " << end;
            at = close;
        }
        EXPECT_EQ(karaoke->TextKaraokeArea.find("<color"), std::string::npos);
        world.DestroyImmediate(&karaoke->Object());
    }
}

TEST_F(KaraokeTextTest, NoClipRunsAtOnceAndNoElementGivesZero) {
    Make("la la la", 60);
    Step();
    EXPECT_TRUE(karaoke->isRun);
    Step();
    // 60 is cut to the 8 characters of the lyric.
    EXPECT_EQ(karaoke->endChar, 8);
    EXPECT_EQ(Shown(), Red + "la la la" + End + "\n");

    texts.clear();
    world.DestroyImmediate(&karaoke->Object());
    Make("la la la", 60, 0, 0);
    Step(2);
    // Without a text element the end drops to 0 and not to the lyric's length.
    EXPECT_EQ(karaoke->endChar, 0);
}

TEST_F(KaraokeTextTest, DebugShowsTheWholeLyricMarked) {
    Make("ab\ncd\nef", 4);
    karaoke->isDebug = true;
    karaoke->startChar = 1;
    Step(2);
    // In debug mode startChar counts: characters 1 to 3 are coloured by one pair of tags that runs
    // across the newline, and the third line is shown too.
    EXPECT_EQ(Shown(), "a" + Red + "b\nc" + End + "d\nef");
}

// A fixture song: four lines, its table written as an author would, read at playback positions.
TEST_F(KaraokeTextTest, TheHighlightFollowsTheSongsTable) {
    const std::string lyric = "Hop hop\nlittle frog\nJump jump\ninto the pond";
    const std::string table =
        R"({"0.5": 3, "1.0": 7, "1.5": 14, "2.0": 19, "2.5": 24, "3.0": 34, "3.5": 38, "4.0": 43})";
    headless.dt = 0.1f;
    Make(lyric, 0, 5.0f, 1, table);
    Step(); // the song starts and the table is read; the display runs from the next frame
    struct Sample {
        double at;
        int end;
        std::string shown;
    };
    // Sample times lie between keys, so the last key passed holds: at 1.2 it is the 7 of "1.0". At
    // 1.6 six of the eleven letters of "little frog" are sung, yet the first line stays above;
    // with its closing tag the line has 19 characters, and index 6 is short of half. The last
    // sample lies past the 5-second clip, where the final highlight remains.
    const std::vector<Sample> samples = {
        {0.3, 0, Red + End + "Hop hop\nlittle frog"},
        {0.6, 3, Red + "Hop" + End + " hop\nlittle frog"},
        {1.2, 7, Red + "Hop hop" + End + "\nlittle frog"},
        {1.6, 14, Red + "Hop hop" + End + "\n" + Red + "little" + End + " frog"},
        {2.1, 19, "Jump jump\n" + Red + "little frog" + End},
        {3.1, 34, Red + "Jump jump" + End + "\n" + Red + "into" + End + " the pond"},
        {4.2, 43, Red + "Jump jump" + End + "\n" + Red + "into the pond" + End},
        {5.5, 43, Red + "Jump jump" + End + "\n" + Red + "into the pond" + End},
    };
    engine::AudioSource* source = karaoke->AudioS.Get();
    ASSERT_NE(source, nullptr);
    for (const Sample& s : samples) {
        // The small tolerance absorbs rounding in the sum of 0.1 s steps, which could otherwise
        // cost an extra frame. The playing check ends the wait for 5.5, a position the clip never
        // reaches.
        while (source->GetTime() + 1e-4 < s.at && source->IsPlaying()) {
            Step();
        }
        SCOPED_TRACE(s.at);
        EXPECT_EQ(karaoke->endChar, s.end);
        EXPECT_EQ(Shown(), s.shown);
    }
}

TEST_F(KaraokeTextTest, RecordingWithSpaceAndRightArrowAdvancesOncePerInterval) {
    headless.dt = 0.1f;
    Make("abcdefghij", 0, 5.0f, 1, "{}");
    Step(2);
    auto& input = world.GetService<engine::Input>();
    input.InjectKey(engine::KeyCode::Space, true);
    input.InjectKey(engine::KeyCode::RightArrow, true);
    // Four frames of 0.1 s with both keys held move the end by four characters and record four
    // entries.
    Step(4);
    EXPECT_EQ(karaoke->endChar, 4);
    EXPECT_EQ(karaoke->timersText.size(), 4u);
    // Both keys are released and a frame passes before O is pressed, so the count must still be 4
    // afterwards.
    input.InjectKey(engine::KeyCode::Space, false);
    input.InjectKey(engine::KeyCode::RightArrow, false);
    Step();
    input.InjectKey(engine::KeyCode::O, true);
    Step();
    input.InjectKey(engine::KeyCode::O, false);
    EXPECT_EQ(karaoke->timersText.size(), 4u);
    EXPECT_TRUE(headless.log.Contains("  4\n"));
}

TEST_F(KaraokeTextTest, TidyingWritesTheTableBackInADevelopmentBuild) {
    pbtest::TempFolder dir;
    std::filesystem::create_directories(dir / "Resources/Songs");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "Resources/Songs/la.json") << R"({"0.3": 0, "0.5": 2, "0.55": 2})";
    world.GetService<engine::Assets>().SetRoot(dir.Path());
    world.GetService<engine::Application>().SetDevelopmentBuild(true);
    headless.dt = 0.1f;
    Make("la la la", 0, 5.0f, 1, "");
    // Set after Make but before the first step, in which the table is read. It comes from the
    // folder, unlike Make's in-memory tables, so there is a file to compare afterwards.
    karaoke->fileTextKaraoke =
        *world.GetService<engine::Assets>().Load<engine::TextAsset>("Songs/la");
    Step(2);
    auto& input = world.GetService<engine::Input>();
    input.InjectKey(engine::KeyCode::O, true);
    Step();
    input.InjectKey(engine::KeyCode::O, false);
    // 0.3 is a leading zero and 0.55 repeats the 2 of 0.5, which leaves one entry.
    EXPECT_EQ(pbtest::ReadFile(dir / "Resources/Songs/la.json"), "{\n  \"0.5\": 2\n}\n");
    EXPECT_TRUE(headless.log.Contains("karaoke table saved to"));

    // Not in a release build.
    world.GetService<engine::Application>().SetDevelopmentBuild(false);
    // A different text is put in the file, so that a write would show.
    std::ofstream(dir / "Resources/Songs/la.json") << "{}";
    input.InjectKey(engine::KeyCode::O, true);
    Step();
    EXPECT_EQ(pbtest::ReadFile(dir / "Resources/Songs/la.json"), "{}");
}

} // namespace
