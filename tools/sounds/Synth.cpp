/*
 * Renders tones and noise into one mono sample buffer. Each voice turns its start time into a
 * sample index, computes envelope times waveform for one sample after another, and passes the
 * result to Add, which mixes it onto what is already there and decides what happens beyond the
 * end. Voices can therefore overlap and come in any order. Echo and Finish rework the whole
 * buffer: a voice added after Echo gets no echo, and Finish belongs last because it sets the final
 * level.
 */
#include "tools/sounds/Synth.hpp"

#include <algorithm>
#include <cmath>

namespace tools::sounds {

namespace {
constexpr double TwoPi = 6.283185307179586;

// Short attack so that no note starts with a click.
double Attack(double t, double seconds) {
    return t < seconds ? t / seconds : 1.0;
}
} // namespace

// Equal temperament around note 69 at 440 Hz, doubling every 12 notes: 81 gives 880 Hz and 60
// about 261.6 Hz. Fractions of a note work too.
double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Buffer::Buffer(double seconds, bool wrap)
    : samples_(static_cast<size_t>(std::lround(seconds * Rate)), 0.0f), wrap_(wrap) {}

// Mixes one sample in. With wrapping, a tail past the end continues at the start: in a buffer of
// 48000 samples, index 48010 lands on 10. Without it, such samples are dropped, so voices need no
// length check of their own.
void Buffer::Add(int index, double value) {
    if (wrap_) {
        index %= Size();
    }
    if (index >= 0 && index < Size()) {
        samples_[static_cast<size_t>(index)] += static_cast<float>(value);
    }
}

void Buffer::Bell(double at, double hz, double gain, double decay) {
    const int start = static_cast<int>(std::lround(at * Rate));
    // Six decay times bring the fundamental down to exp(-6), about 0.25 %, so the cut-off is
    // hardly audible. A decay of 0.5 renders 3 seconds.
    const int n = static_cast<int>(decay * 6 * Rate);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        double v = std::sin(TwoPi * hz * t) * std::exp(-t / decay) +
                   0.35 * std::sin(TwoPi * hz * 2.0 * t) * std::exp(-t / (decay * 0.5)) +
                   0.12 * std::sin(TwoPi * hz * 3.01 * t) * std::exp(-t / (decay * 0.25));
        Add(start + i, gain * Attack(t, 0.004) * v);
    }
}

void Buffer::Mallet(double at, double hz, double gain, double decay) {
    const int start = static_cast<int>(std::lround(at * Rate));
    const int n = static_cast<int>(decay * 6 * Rate);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        double v = std::sin(TwoPi * hz * t) * std::exp(-t / decay) +
                   0.25 * std::sin(TwoPi * hz * 3.93 * t) * std::exp(-t / (decay * 0.15));
        Add(start + i, gain * Attack(t, 0.002) * v);
    }
}

void Buffer::Pad(double at, double length, double hz, double gain) {
    const int start = static_cast<int>(std::lround(at * Rate));
    const double release = 0.6;
    const int n = static_cast<int>((length + release) * Rate);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        // The release starts at `length` and falls with a time constant of 0.15 s, leaving
        // exp(-4), about 2 %, when the extra 0.6 s run out.
        double env = Attack(t, 0.35) * (t > length ? std::exp(-(t - length) / (release / 4)) : 1);
        // Two slightly detuned sines and a soft octave: warm, slow beating.
        double v = std::sin(TwoPi * hz * t) + std::sin(TwoPi * hz * 1.003 * t + 1.0) +
                   0.2 * std::sin(TwoPi * hz * 2.0 * t);
        Add(start + i, gain * 0.45 * env * v);
    }
}

void Buffer::Bass(double at, double length, double hz, double gain) {
    const int start = static_cast<int>(std::lround(at * Rate));
    const int n = static_cast<int>((length + 0.2) * Rate);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        double env = Attack(t, 0.01) * std::exp(-t / (length * 0.8)) *
                     (t > length ? std::exp(-(t - length) / 0.04) : 1);
        double v = std::sin(TwoPi * hz * t) + 0.15 * std::sin(TwoPi * hz * 2.0 * t);
        Add(start + i, gain * env * v);
    }
}

void Buffer::Glide(double at, double length, double fromHz, double toHz, double gain) {
    const int start = static_cast<int>(std::lround(at * Rate));
    const int n = static_cast<int>(length * Rate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / n;
        // Interpolates by ratio, so equal times cover equal musical intervals: from 200 to 800 Hz
        // the middle is 400, not 500. Both frequencies must be above zero.
        double hz = fromHz * std::pow(toHz / fromHz, x);
        // The phase is summed step by step because the pitch changes; computing it as hz * t would
        // bend the pitch away from the intended curve.
        phase += TwoPi * hz / Rate;
        double env = std::sin(3.141592653589793 * x); // smooth rise and fall
        Add(start + i, gain * env * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
}

void Buffer::Noise(double at, double length, double gain, double smoothing, uint32_t seed) {
    const int start = static_cast<int>(std::lround(at * Rate));
    const int n = static_cast<int>(length * Rate);
    double low = 0;
    uint32_t state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly, and maps
        // them to -1 up to just below 1. The same seed gives the same noise.
        double white = static_cast<double>(state >> 8) / (1 << 24) * 2.0 - 1.0;
        // One-pole low-pass: a smoothing of 1 leaves the noise white, smaller values make it
        // duller and quieter.
        low += (white - low) * smoothing;
        double t = static_cast<double>(i) / Rate;
        Add(start + i, gain * Attack(t, 0.002) * std::exp(-t / (length * 0.3)) * low);
    }
}

void Buffer::Echo(double delaySeconds, double feedback, double mix) {
    const int delay = static_cast<int>(std::lround(delaySeconds * Rate));
    std::vector<double> line(static_cast<size_t>(delay), 0.0);
    std::vector<float> dry = samples_;
    // NOTE: a wrapping buffer is run round three times so the echo of the end has reached the
    // beginning; only the last pass is kept.
    const int passes = wrap_ ? 3 : 1;
    size_t at = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < Size(); ++i) {
            // The slot is read before it is overwritten, so it holds the input from `delay`
            // samples ago plus its fed-back echoes. Repeats come out at mix, mix * feedback, mix *
            // feedback² and so on, on top of the full dry signal.
            double delayed = line[at];
            line[at] = dry[static_cast<size_t>(i)] + delayed * feedback;
            at = (at + 1) % line.size();
            if (pass == passes - 1) {
                samples_[static_cast<size_t>(i)] = static_cast<float>(dry[i] + mix * delayed);
            }
        }
    }
}

void Buffer::Finish(double peak) {
    float loudest = 0;
    for (float s : samples_) {
        loudest = std::max(loudest, std::fabs(s));
    }
    // A silent buffer is left as it is, which avoids dividing by zero.
    if (loudest > 0) {
        const float scale = static_cast<float>(peak / loudest);
        for (float& s : samples_) {
            s *= scale;
        }
    }
    if (!wrap_) {
        // A gentle cosine fade over the last sixth, so no effect stops with a click.
        const int fade = std::max(std::min(Size(), Rate / 100), Size() / 6);
        // Runs backwards from the last sample, which is multiplied by 0. Scaling came first, so a
        // loudest sample inside the fade ends up below `peak`.
        for (int i = 0; i < fade; ++i) {
            double x = static_cast<double>(i) / fade;
            samples_[static_cast<size_t>(Size() - 1 - i)] *=
                static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * x));
        }
    }
}

} // namespace tools::sounds
