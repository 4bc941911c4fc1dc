/*
 * Holds three children's songs as note and syllable tables and turns them into sound, lyric text
 * and a timing table. Make lays each line's notes out in time and joins the syllables into the
 * lyric; the finished songs are built once and shared through Songs. RenderSong plays the chords,
 * ticks and melody of a song into a buffer. SongTiming walks the same notes to count how much of
 * the lyric has been sung at each one, and SongTableText prints that as JSON. Sound and highlight
 * agree because both read the same notes.
 */
#include "tools/sounds/Songs.hpp"

#include <cmath>
#include <cstdio>

namespace tools::sounds {
namespace {

// One lyric line: syllables split at '|', and one (MIDI, beats) per syllable; a 0 note is a rest
// and takes no syllable.
struct Line {
    // The spaces stay inside the syllables, so joining them gives back the readable line: "Hop,
    // |lit|tle " splits into "Hop, ", "lit" and "tle ".
    const char* syllables;
    std::vector<std::pair<int, double>> notes;
};

// Make starts the first note after these bars and RenderSong takes its opening chords from them,
// so the voice and the chords shift together.
constexpr int IntroBars = 2;

// Places the lines one after another from the end of the intro; at 0.5 s a beat the first note
// falls at 4 s. A line's beats, rests included, should fill two bars of four, because RenderSong
// gives each line two chords without looking at the lines.
Song Make(const char* name, double beat, const std::vector<Line>& lines,
          std::vector<std::pair<int, bool>> chords) {
    Song song;
    song.name = name;
    song.beat = beat;
    double at = IntroBars * 4 * beat;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::vector<std::string> syllables;
        std::string part;
        for (const char* c = lines[l].syllables; *c; ++c) {
            if (*c == '|') {
                syllables.push_back(part);
                part.clear();
            } else {
                part += *c;
            }
        }
        // The last syllable has no '|' after it and is added here.
        syllables.push_back(part);
        size_t s = 0;
        for (auto [midi, beats] : lines[l].notes) {
            if (midi > 0) {
                // A note beyond the last syllable still sounds, with an empty text.
                std::string syllable = s < syllables.size() ? syllables[s] : "";
                ++s;
                // The line feed goes on the last syllable of each line but the final one. It is
                // part of the syllable, so SongTiming counts it just as it stands in the lyric.
                if (s == syllables.size() && l + 1 < lines.size()) {
                    syllable += '\n';
                }
                song.lyric += syllable;
                song.notes.push_back({at, beats * beat, midi, syllable});
            }
            at += beats * beat;
        }
        // A mismatch is only reported; the song is still made. Syllables left without a note don't
        // get into the lyric.
        if (s != syllables.size()) {
            std::fprintf(stderr, "song %s line %zu: %zu syllables for %zu notes\n", name, l,
                         syllables.size(), s);
        }
    }
    song.chords = std::move(chords);
    // Two more beats and 1.5 s follow the last line. Each song here has 8 lines of 8 beats at 0.5
    // s, so the lines end at 36 s and the song lasts 38.5 s.
    song.seconds = at + 2 * beat + 1.5;
    return song;
}

// MIDI note numbers for the melodies, from middle C to the C above it.
constexpr int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69, B = 71, C5 = 72;

Song HopLittleFrog() {
    // Each pattern serves two lines of the song, so both need the same number of syllables: seven
    // here, with the closing rest taking none.
    const std::vector<std::pair<int, double>> hop = {{G, 1},  {E, .5}, {E, .5}, {G, 1},
                                                     {C5, 1}, {C5, 1}, {C5, 2}, {0, 1}};
    const std::vector<std::pair<int, double>> pad = {{A, 1}, {A, 1}, {G, 1}, {F, 1},
                                                     {E, 1}, {D, 2}, {0, 1}};
    const std::vector<std::pair<int, double>> moon = {{E, 1},  {F, 1}, {G, 1}, {C5, 1}, {B, .5},
                                                      {A, .5}, {G, 1}, {F, 1}, {0, 1}};
    const std::vector<std::pair<int, double>> croak = {{E, 1}, {D, 1}, {C, 1}, {D, 1},
                                                       {E, 1}, {C, 2}, {0, 1}};
    return Make("hop_little_frog", 0.5,
                {
                    {"Hop, |lit|tle |frog, |hop |hop |hop,", hop},
                    {"jump |on |the |lil|y |pad,", pad},
                    {"sing |to |the |moon |a|bove |the |pond,", moon},
                    {"croak, |croak, |the |night |is |glad!", croak},
                    {"Splash, |lit|tle |frog, |splash |splash |splash,", hop},
                    {"swim |where |the |sil|ver |fish,", pad},
                    {"wave |to |the |stars |a|bove |the |pond,", moon},
                    {"croak, |croak, |and |make |a |wish!", croak},
                },
                {{48, false},
                 {43, false},
                 {48, false},
                 {41, false},
                 {43, false},
                 {48, false},
                 {48, false},
                 {41, false},
                 {45, true},
                 {43, false}});
}

Song RainOnTheRoof() {
    const std::vector<std::pair<int, double>> a = {{C5, .5}, {C5, .5}, {A, .5}, {A, .5},
                                                   {G, 1},   {F, 1},   {E, 2},  {0, 2}};
    const std::vector<std::pair<int, double>> b = {{F, .5}, {F, .5}, {G, .5}, {G, .5},
                                                   {A, 1},  {G, 1},  {D, 2},  {0, 2}};
    const std::vector<std::pair<int, double>> c = {{D, .5}, {D, .5}, {E, .5}, {F, .5},
                                                   {G, 1},  {D, 1},  {C, 2},  {0, 2}};
    return Make("rain_on_the_roof", 0.5,
                {
                    {"Pit|ter |pat|ter |on |the |roof,", a},
                    {"drops |are |danc|ing |all |a|round,", b},
                    {"put |your |boots |on, |take |your |hat,", a},
                    {"jump |in |pud|dles |on |the |ground!", c},
                    {"Clouds |go |grey |and |clouds |go |white,", a},
                    {"here |it |comes, |the |sun|ny |light,", b},
                    {"pit|ter |pat|ter, |drip |drip |drop,", a},
                    {"now |the |rain |has |come |to |stop!", c},
                },
                {{41, false},
                 {48, false},
                 {45, true},
                 {41, false},
                 {43, false},
                 {41, false},
                 {45, true},
                 {41, false},
                 {43, false},
                 {48, false}});
}

// These patterns have no rests; the long last note fills each line up to its eight beats.
Song FiveLittleGifts() {
    const std::vector<std::pair<int, double>> a = {{C, 1}, {E, .5}, {E, .5}, {G, 1},
                                                   {G, 1}, {A, 1},  {G, 1},  {E, 2}};
    const std::vector<std::pair<int, double>> b = {{F, 1}, {F, 1}, {E, 1}, {E, 1},
                                                   {D, 1}, {D, 1}, {C, 2}};
    return Make("five_little_gifts", 0.5,
                {
                    {"One |lit|tle |gift |falls |from |the |sky,", a},
                    {"catch |it |quick |and |hold |it |high!", b},
                    {"Two |lit|tle |gifts |with |rib|bons |red,", a},
                    {"one |for |me |and |one |for |Ted!", b},
                    {"Three |lit|tle |gifts |go |spin|ning |round,", a},
                    {"catch |them |all |be|fore |the |ground!", b},
                    {"Four |lit|tle |gifts |and |then |one |more,", a},
                    {"five |bright |gifts |up|on |the |floor!", b},
                },
                {{48, false},
                 {43, false},
                 {48, false},
                 {43, false},
                 {41, false},
                 {48, false},
                 {43, false},
                 {48, false},
                 {41, false},
                 {48, false}});
}

} // namespace

// The songs are built on the first call and kept, so references to them stay valid for the whole
// run.
const std::vector<Song>& Songs() {
    static const std::vector<Song> songs = {HopLittleFrog(), RainOnTheRoof(), FiveLittleGifts()};
    return songs;
}

// Adds the backing bar by bar and then the melody to `b`, which the caller has made `song.seconds`
// long.
void RenderSong(const Song& song, Buffer& b) {
    const double bar = 4 * song.beat;
    // The cast drops the half bar that the two closing beats make: (38.5 - 1.5) / 2 = 18.5 gives
    // 18 bars, two of intro and 16 under the eight lines. The last notes ring on after them.
    const int bars = static_cast<int>((song.seconds - 1.5) / bar);
    for (int i = 0; i < bars && !song.chords.empty(); ++i) {
        // Two intro bars, then the cycle of chords, two bars a lyric line.
        const size_t count = song.chords.size();
        // With ten chords, bars 0 and 1 take the first two; bars 2 to 9 take chords 2 to 9, and
        // bar 10 starts again at 2, so the intro chords don't return. A list of two or fewer
        // simply repeats, as the cycle would otherwise have a length of zero.
        const size_t index =
            i < IntroBars || count <= IntroBars
                ? static_cast<size_t>(i) % count
                : IntroBars + static_cast<size_t>(i - IntroBars) % (count - IntroBars);
        const auto [root, minor] = song.chords[index];
        const double at = i * bar;
        // The third is three semitones up for minor and four for major: root 45 in minor gives 57,
        // 60, 64, an octave above the bass.
        for (int step : {0, minor ? 3 : 4, 7}) {
            b.Pad(at, bar - 0.15, MidiToHz(root + 12 + step), 0.045);
        }
        b.Bass(at, 2 * song.beat, MidiToHz(root), 0.2);
        b.Bass(at + 2 * song.beat, 2 * song.beat, MidiToHz(root + 7), 0.14);
        for (int beat = 0; beat < 4; ++beat) {
            // A short tick on each beat, louder on the first of the bar. The last value differs
            // for every beat and starts at 1.
            b.Noise(at + beat * song.beat, 0.02, beat == 0 ? 0.12 : 0.07, 0.3,
                    static_cast<uint32_t>(i * 4 + beat + 1));
        }
    }
    for (const SongNote& n : song.notes) {
        // Longer notes get a longer bell value, 0.5 for a note of 0.5 s. The pad under it covers
        // 80 percent of the note, so repeated notes stay apart.
        b.Bell(n.at, MidiToHz(n.midi), 0.3, 0.35 + n.length * 0.3);
        b.Pad(n.at, n.length * 0.8, MidiToHz(n.midi), 0.05);
    }
}

// Gives for each note its start and the number of lyric characters sung once its syllable is out.
// "Hop, " at 4.0 s gives 4, without the space; "lit" at 4.5 s gives 5 + 3 = 8.
std::vector<std::pair<double, int>> SongTiming(const Song& song) {
    std::vector<std::pair<double, int>> timing;
    int characters = 0;
    for (const SongNote& n : song.notes) {
        // Up to the syllable's last letter: a line's feed is counted with the next syllable.
        size_t letters = n.syllable.find_last_not_of(" \n");
        letters = letters == std::string::npos ? 0 : letters + 1;
        int count = 0;
        for (size_t i = 0; i < letters; ++i) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and don't count, so the totals
            // are characters and not bytes.
            count += (static_cast<unsigned char>(n.syllable[i]) & 0xC0) == 0x80 ? 0 : 1;
        }
        timing.emplace_back(n.at, characters + count);
        // The running total takes in the spaces and line feeds too. The first line of the frog
        // song ends at 30, and its line feed makes the next syllable start from 31.
        for (char c : n.syllable) {
            characters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        }
    }
    return timing;
}

std::string SongTableText(const Song& song) {
    const auto timing = SongTiming(song);
    std::string out = "{\n";
    for (size_t i = 0; i < timing.size(); ++i) {
        // NOTE: cut, not rounded, as the karaoke text cuts a playback position: the highlight
        // comes at most a tenth of a second before the note.
        const double tenths = std::floor(timing[i].first * 10 + 1e-6) / 10;
        char line[64];
        // JSON allows no comma after the last entry, so only the earlier ones get it.
        std::snprintf(line, sizeof line, "  \"%.1f\": %d%s\n", tenths, timing[i].second,
                      i + 1 < timing.size() ? "," : "");
        out += line;
    }
    out += "}\n";
    return out;
}

} // namespace tools::sounds
