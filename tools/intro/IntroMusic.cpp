// The intro's music: four bars at 120 beats a minute (C, Am, F, G to C) on a music box, soft
// pads and a round bass, with sounds on the film's moments: the book swooshing in and landing,
// a rising chime as it opens, a pop for each character and a bright chord under the title.
#include "tools/intro/IntroFilm.hpp"
#include "tools/sounds/Synth.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools::intro {

namespace {

using sounds::Buffer;
using sounds::MidiToHz;

constexpr double Beat = 0.5;

void Harmony(Buffer& b) {
    const int roots[4] = {48, 45, 41, 43};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4 * Beat;
        const double length = bar == 3 ? 2 * Beat : 4 * Beat;
        for (int note : chords[bar]) {
            b.Pad(at, length - 0.1, MidiToHz(note), 0.05);
        }
        b.Bass(at, 2 * Beat, MidiToHz(roots[bar]), 0.2);
        b.Bass(at + 2 * Beat, 2 * Beat, MidiToHz(roots[bar] + 7), 0.14);
    }
    // The last two beats come home to C and ring out.
    for (int note : {60, 64, 67, 72}) {
        b.Pad(14 * Beat, 2 * Beat, MidiToHz(note), 0.05);
    }
    b.Bass(14 * Beat, 2 * Beat, MidiToHz(36), 0.24);
}

void Tune(Buffer& b) {
    // (note, beat it starts on)
    const std::pair<int, double> tune[] = {
        {76, 0}, {79, 1}, {84, 2},  {83, 3},  {81, 4},  {79, 5},  {76, 6},  {72, 7},
        {77, 8}, {81, 9}, {84, 10}, {81, 11}, {79, 12}, {83, 13}, {84, 14},
    };
    for (auto [note, beat] : tune) {
        b.Bell(beat * Beat, MidiToHz(note), beat >= 14 ? 0.26 : 0.18, beat >= 14 ? 0.9 : 0.4);
    }
    b.Echo(Beat * 0.75, 0.3, 0.3);
}

void Arpeggio(Buffer& b) {
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}};
    for (int eighth = 8; eighth < 28; ++eighth) {
        const int* chord = chords[eighth / 8];
        b.Mallet(eighth * Beat / 2, MidiToHz(chord[eighth % 3] + 12), 0.05, 0.12);
    }
}

void Moments(Buffer& left, Buffer& right) {
    // The book swooshes up and lands on the hill.
    for (Buffer* b : {&left, &right}) {
        b->Noise(1.0, 0.7, 0.18, 0.08, 7);
        b->Glide(1.0, 0.8, 180, 520, 0.08);
        b->Mallet(2.0, MidiToHz(43), 0.35, 0.12);
    }
    // It opens: a chime that climbs.
    const int chime[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) {
        Buffer& b = i % 2 ? right : left;
        b.Bell(2.15 + i * 0.12, MidiToHz(chime[i]), 0.16, 0.35);
    }
    // A pop for each character, heard on its side of the picture.
    const struct {
        double at;
        int note;
        bool onRight;
    } pops[] = {
        {3.0, 79, false}, {3.25, 83, true}, {3.5, 86, true}, {3.75, 88, false}, {4.0, 91, false}};
    for (const auto& p : pops) {
        Buffer& b = p.onRight ? right : left;
        b.Glide(p.at, 0.12, MidiToHz(p.note - 12), MidiToHz(p.note), 0.2);
        b.Mallet(p.at + 0.04, MidiToHz(p.note), 0.12, 0.08);
    }
    // The title lands on a bright chord with a sparkle above it.
    for (int note : {84, 88, 91}) {
        left.Bell(5.3, MidiToHz(note), 0.1, 0.6);
        right.Bell(5.32, MidiToHz(note), 0.1, 0.6);
    }
    for (int i = 0; i < 5; ++i) {
        Buffer& b = i % 2 ? right : left;
        b.Bell(5.45 + i * 0.07, MidiToHz(96 + (i % 3) * 4), 0.05, 0.15);
    }
}

} // namespace

std::vector<float> IntroMusic() {
    Buffer harmony(Seconds, false), tune(Seconds, false), arpeggio(Seconds, false);
    Buffer left(Seconds, false), right(Seconds, false);
    Harmony(harmony);
    Tune(tune);
    Arpeggio(arpeggio);
    Moments(left, right);

    const size_t n = static_cast<size_t>(harmony.Size());
    std::vector<float> out(n * 2);
    float loudest = 0;
    for (size_t i = 0; i < n; ++i) {
        float common = harmony.Samples()[i] + tune.Samples()[i];
        float arp = arpeggio.Samples()[i];
        // The arpeggio sits a little to the right, the moments where they happen.
        out[2 * i] = common + 0.8f * arp + left.Samples()[i];
        out[2 * i + 1] = common + 1.0f * arp + right.Samples()[i];
        loudest = std::max({loudest, std::fabs(out[2 * i]), std::fabs(out[2 * i + 1])});
    }
    const float scale = loudest > 0 ? 0.7f / loudest : 1;
    // A soft start, and a fade over the last half second as the picture fades out.
    const size_t fadeIn = MusicRate / 50, fadeOut = MusicRate / 2;
    for (size_t i = 0; i < n; ++i) {
        double gain = scale;
        if (i < fadeIn) {
            gain *= static_cast<double>(i) / fadeIn;
        }
        if (i + fadeOut > n) {
            double x = static_cast<double>(n - i) / fadeOut;
            gain *= 0.5 - 0.5 * std::cos(3.141592653589793 * x);
        }
        out[2 * i] = static_cast<float>(out[2 * i] * gain);
        out[2 * i + 1] = static_cast<float>(out[2 * i + 1] * gain);
    }
    return out;
}

} // namespace tools::intro
