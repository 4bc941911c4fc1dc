#pragma once
// Our songs for the singing pages: a melody a child can sing, each note carrying the syllable it
// sings, over pads and a bass. The same data renders the song and computes its timing table, so
// the lyric's highlight lands on the notes that are heard.
#include "tools/sounds/Synth.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tools::sounds {

struct SongNote {
    double at = 0; // onset, seconds from the start of the clip
    double length = 0;
    int midi = 0;
    std::string syllable; // as written in the lyric, spaces and line feed included
};

struct Song {
    std::string name; // file names: Sounds/Songs/<name>.ogg, Songs/<name>.json, <name>_lyrics.txt
    double seconds = 0;
    double beat = 0;
    std::string lyric; // the syllables in order; lines end with a line feed but the last
    std::vector<SongNote> notes;
    std::vector<std::pair<int, bool>> chords; // per bar: root (MIDI) and whether minor
};

const std::vector<Song>& Songs();

// Melody, pads and bass into `b` (as long as the song).
void RenderSong(const Song& song, Buffer& b);

// Onset (seconds) -> highlight end (characters of the lyric sung once the note starts: up to the
// end of its syllable's letters). Increasing in both.
std::vector<std::pair<double, int>> SongTiming(const Song& song);

// The timing table as the karaoke text reads it: one key per onset, cut to a tenth of a second.
std::string SongTableText(const Song& song);

} // namespace tools::sounds
