// generate_sounds [folder]: writes the interface sounds and the menu music as OGG files into
// `folder` (default: the source tree's assets/Resources/Sounds). Every run renders the same
// samples; only the Ogg stream serial numbers differ.
#include "tools/sounds/Songs.hpp"
#include "tools/sounds/Synth.hpp"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using tools::sounds::Buffer;
using tools::sounds::MidiToHz;

// One sound to render: `name` is the file name without its ending, `seconds` and `loop` go to the
// Buffer, `draw` fills it and `peak` is handed to Finish afterwards.
struct Piece {
    const char* name;
    double seconds;
    bool loop;
    double peak;
    std::function<void(Buffer&)> draw;
};

// Beat length of the music: 100 beats a minute is exactly 28800 samples a beat.
constexpr double Beat = 0.6;

// Fills 8 bars of 4 beats, 32 beats or 19.2 s. The main_loop entry in Pieces states the same
// length by itself, so a change to the number of bars has to be made in both places.
void MenuMusic(Buffer& b) {
    // Eight bars of C, Am, F, G twice; the last G leads back into the first C.
    const int roots[8] = {48, 45, 41, 43, 48, 45, 41, 43};
    // Row for row these belong to `roots`; both tables need one entry per bar.
    const int chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67},
                              {60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}};
    for (int bar = 0; bar < 8; ++bar) {
        const double at = bar * 4 * Beat;
        for (int note : chords[bar]) {
            // The pad is asked for 0.2 s less than the bar, 2.2 s of 2.4, which leaves room before
            // the next chord.
            b.Pad(at, 4 * Beat - 0.2, MidiToHz(note), 0.06);
        }
        b.Bass(at, 2 * Beat, MidiToHz(roots[bar]), 0.22);
        // The second half of the bar moves the bass up seven semitones, a fifth above the root.
        b.Bass(at + 2 * Beat, 2 * Beat, MidiToHz(roots[bar] + 7), 0.16);
    }
    // The music-box tune: (note, beats); 0 is a rest.
    const std::vector<std::pair<int, double>> tune = {
        {76, 1}, {79, 1}, {76, 1}, {72, 1}, {72, 1}, {76, 1}, {81, 2}, {81, 1}, {79, 1}, {77, 1},
        {81, 1}, {79, 2}, {74, 1}, {71, 1}, {76, 1}, {79, 1}, {84, 2}, {83, 1}, {81, 1}, {76, 1},
        {72, 1}, {77, 1}, {81, 1}, {79, 1}, {77, 1}, {74, 2}, {71, 1}, {74, 1},
    };
    // Notes carry only lengths, so `at` adds them up, and a rest would move it on without a bell.
    // The lengths sum to 32 beats, which brings the tune to its end together with the chords.
    double at = 0;
    for (auto [note, beats] : tune) {
        if (note > 0) {
            b.Bell(at, MidiToHz(note), 0.2, 0.45);
        }
        at += beats * Beat;
    }
    // A soft sparkle on the off-beats of every second bar.
    for (int bar = 1; bar < 8; bar += 2) {
        // The sparkle falls half a beat before the next bar. For bar 1 that is 7.5 beats or 4.5 s,
        // on note 64 + 24 = 88, two octaves above the top of that bar's chord.
        b.Bell((bar * 4 + 3.5) * Beat, MidiToHz(chords[bar][2] + 24), 0.05, 0.2);
    }
    // The echo is called once the notes are in, with three quarters of a beat, 0.45 s, as its
    // first value.
    b.Echo(Beat * 0.75, 0.3, 0.35);
}

// The list is built on the first call and kept, so the reference stays valid for the whole run.
// The names become file names exactly as they stand here, so changing one changes which file is
// written. Each entry's `seconds` has to leave room for what its `draw` places.
const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = {
        {"window_appear", 0.45, false, 0.5,
         [](Buffer& b) {
             b.Bell(0.0, MidiToHz(76), 0.5, 0.12);
             b.Bell(0.08, MidiToHz(83), 0.5, 0.15);
         }},
        {"settings_window_appear", 0.55, false, 0.5,
         [](Buffer& b) {
             // Three notes of the C major chord going up; menu_dissapear plays the same three
             // going down.
             b.Bell(0.0, MidiToHz(72), 0.5, 0.12);
             b.Bell(0.07, MidiToHz(76), 0.5, 0.12);
             b.Bell(0.14, MidiToHz(79), 0.5, 0.16);
         }},
        {"open_window_1", 0.28, false, 0.45, [](Buffer& b) { b.Glide(0.0, 0.26, 420, 900, 0.5); }},
        {"close_window_1", 0.28, false, 0.45, [](Buffer& b) { b.Glide(0.0, 0.26, 900, 420, 0.5); }},
        {"exit_button", 0.25, false, 0.5,
         [](Buffer& b) {
             b.Mallet(0.0, MidiToHz(79), 0.5, 0.05);
             b.Mallet(0.07, MidiToHz(72), 0.5, 0.06);
         }},
        {"secondary_botton", 0.15, false, 0.45,
         [](Buffer& b) { b.Mallet(0.0, MidiToHz(81), 0.5, 0.035); }},
        {"button_sound", 0.12, false, 0.5,
         [](Buffer& b) {
             b.Glide(0.0, 0.06, 900, 600, 0.6);
             b.Mallet(0.0, MidiToHz(76), 0.3, 0.03);
         }},
        {"sound_switch_button", 0.16, false, 0.4,
         [](Buffer& b) {
             b.Noise(0.0, 0.02, 0.6, 0.3, 7);
             b.Mallet(0.0, MidiToHz(88), 0.3, 0.015);
             b.Noise(0.07, 0.02, 0.5, 0.25, 11);
             b.Mallet(0.07, MidiToHz(84), 0.3, 0.015);
         }},
        {"send_button", 0.5, false, 0.5,
         [](Buffer& b) {
             b.Glide(0.0, 0.22, 500, 1200, 0.35);
             b.Bell(0.18, MidiToHz(84), 0.5, 0.1);
         }},
        {"camera_button", 0.32, false, 0.5,
         [](Buffer& b) {
             b.Noise(0.0, 0.05, 0.8, 0.2, 3);
             b.Noise(0.11, 0.09, 0.7, 0.15, 5);
         }},
        {"main_button", 0.4, false, 0.5, [](Buffer& b) { b.Mallet(0.0, MidiToHz(72), 0.6, 0.09); }},
        {"menu_dissapear", 0.42, false, 0.45,
         [](Buffer& b) {
             b.Bell(0.0, MidiToHz(79), 0.5, 0.08);
             b.Bell(0.07, MidiToHz(76), 0.5, 0.08);
             b.Bell(0.14, MidiToHz(72), 0.5, 0.12);
         }},
        {"UIpressConfirming", 0.38, false, 0.5,
         [](Buffer& b) {
             // Confirming steps up from 79 to 84, while UIpressNegative below steps down from 64
             // to 60.
             b.Bell(0.0, MidiToHz(79), 0.5, 0.08);
             b.Bell(0.09, MidiToHz(84), 0.5, 0.12);
         }},
        {"UIpressNegative", 0.36, false, 0.45,
         [](Buffer& b) {
             b.Mallet(0.0, MidiToHz(64), 0.5, 0.08);
             b.Mallet(0.12, MidiToHz(60), 0.5, 0.1);
         }},
        {"main_loop", 32 * Beat, true, 0.45, MenuMusic},
        // The musical toys' sets: bells, drums and animals.
        {"toy_bell_1", 1.2, false, 0.5, [](Buffer& b) { b.Bell(0.0, MidiToHz(72), 0.5, 0.3); }},
        {"toy_bell_2", 1.2, false, 0.5, [](Buffer& b) { b.Bell(0.0, MidiToHz(76), 0.5, 0.3); }},
        {"toy_bell_3", 1.2, false, 0.5, [](Buffer& b) { b.Bell(0.0, MidiToHz(79), 0.5, 0.3); }},
        {"toy_drum_1", 0.4, false, 0.6, [](Buffer& b) { b.Glide(0.0, 0.3, 160, 45, 0.9); }},
        {"toy_drum_2", 0.3, false, 0.5,
         [](Buffer& b) {
             b.Noise(0.0, 0.15, 0.8, 0.6, 21);
             b.Glide(0.0, 0.1, 240, 180, 0.4);
         }},
        {"toy_drum_3", 0.15, false, 0.4, [](Buffer& b) { b.Noise(0.0, 0.05, 0.7, 0.9, 33); }},
        {"toy_cow", 1.1, false, 0.55,
         [](Buffer& b) {
             // Two glides sink together, the second at twice the frequency of the first from start
             // to end, which adds a quieter octave.
             b.Glide(0.0, 1.0, 150, 115, 0.7);
             b.Glide(0.0, 1.0, 300, 230, 0.25);
         }},
        {"toy_sheep", 0.9, false, 0.5,
         [](Buffer& b) {
             for (int i = 0; i < 8; ++i) {
                 // Each glide starts on the pitch where the one before ended, 500 to 470 and then
                 // 470 to 500, so the voice wavers without a jump. They start every 0.1 s and last
                 // 0.12 s, so neighbours overlap a little, and the last ends at 0.82 s of the 0.9.
                 b.Glide(i * 0.1, 0.12, i % 2 ? 470 : 500, i % 2 ? 500 : 470, 0.5);
             }
         }},
        {"toy_duck", 0.5, false, 0.5,
         [](Buffer& b) {
             // Two quacks, each a burst of noise over a falling tone; the second ends at 0.34 s of
             // the 0.5.
             for (double at : {0.0, 0.22}) {
                 b.Noise(at, 0.12, 0.4, 0.5, 41);
                 b.Glide(at, 0.12, 700, 520, 0.5);
             }
         }},
        {"toy_bird", 0.6, false, 0.45,
         [](Buffer& b) {
             for (double at : {0.0, 0.15, 0.3}) {
                 // Three rising chirps of 0.1 s with gaps of 0.05 s between them.
                 b.Glide(at, 0.1, 2000, 3000, 0.5);
             }
         }},
    };
    return pieces;
}

// Writes mono samples as Ogg Vorbis and returns false if the file can't be opened or takes fewer
// samples than given. `quality` runs from 0 to 1.
bool WriteOgg(const std::filesystem::path& file, const std::vector<float>& samples,
              double quality) {
    SF_INFO info{};
    info.samplerate = tools::sounds::Rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        // With no handle from the failed open, a null argument asks libsndfile for the error of
        // that last open.
        std::fprintf(stderr, "generate_sounds: %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The quality has to be set before the first samples are written to take effect.
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    sf_count_t n = static_cast<sf_count_t>(samples.size());
    // The call counts frames, and with one channel a frame is one sample, so the sizes compare
    // directly.
    bool ok = sf_writef_float(f, samples.data(), n) == n;
    sf_close(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::path(PB_SOURCE_DIR) / "assets/Resources/Sounds";
    std::filesystem::create_directories(folder);
    for (const Piece& p : Pieces()) {
        // Finish comes after all the drawing and before the samples are written out. The first
        // file that fails ends the run with 1, and the files before it stay.
        Buffer b(p.seconds, p.loop);
        p.draw(b);
        b.Finish(p.peak);
        auto file = folder / (std::string(p.name) + ".ogg");
        if (!WriteOgg(file, b.Samples(), 0.4)) {
            return 1;
        }
        std::printf("%s  %.2f s\n", file.c_str(), p.seconds);
    }
    // The songs: clip, lyric and timing table from the same notes.
    const std::filesystem::path resources = folder.parent_path();
    std::filesystem::create_directories(folder / "Songs");
    std::filesystem::create_directories(resources / "Songs");
    for (const tools::sounds::Song& song : tools::sounds::Songs()) {
        Buffer b(song.seconds, false);
        tools::sounds::RenderSong(song, b);
        b.Finish(0.5);
        auto file = folder / "Songs" / (song.name + ".ogg");
        if (!WriteOgg(file, b.Samples(), 0.4)) {
            return 1;
        }
        // Binary mode keeps each line feed a single byte on systems that would otherwise translate
        // it. The table counts characters of the lyric written below, so the two files have to
        // come from the same Song.
        std::ofstream(resources / "Songs" / (song.name + ".json"), std::ios::binary)
            << tools::sounds::SongTableText(song);
        std::ofstream(resources / "Songs" / (song.name + "_lyrics.txt"), std::ios::binary)
            << song.lyric;
        std::printf("%s  %.2f s, %zu notes\n", file.c_str(), song.seconds, song.notes.size());
    }
    return 0;
}
