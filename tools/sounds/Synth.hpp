#pragma once
// A tiny offline synthesiser for the shipped sounds: voices rendered into a mono buffer that
// wraps around, so a piece rendered with Wrap on loops without a seam.
#include <cstdint>
#include <vector>

namespace tools::sounds {

constexpr int Rate = 48000;

double MidiToHz(double note);

class Buffer {
  public:
    Buffer(double seconds, bool wrap);
    int Size() const { return static_cast<int>(samples_.size()); }
    std::vector<float>& Samples() { return samples_; }

    // Bell-like tone: a few decaying partials (music box, chimes).
    void Bell(double at, double hz, double gain, double decay);
    // Wooden mallet tone: fundamental and a quickly fading fourth partial.
    void Mallet(double at, double hz, double gain, double decay);
    // Sustained soft tone with slow attack and release (chord pads).
    void Pad(double at, double length, double hz, double gain);
    // Round bass note.
    void Bass(double at, double length, double hz, double gain);
    // Sine gliding from one pitch to another under a smooth envelope.
    void Glide(double at, double length, double fromHz, double toHz, double gain);
    // Low-passed noise burst (shutter, soft clicks).
    void Noise(double at, double length, double gain, double smoothing, uint32_t seed);

    // Feedback echo; on a wrapping buffer the tail runs over the loop point.
    void Echo(double delaySeconds, double feedback, double mix);
    // Scales so that the loudest sample is `peak`; fades the ends of non-wrapping buffers.
    void Finish(double peak);

  private:
    void Add(int index, double value);
    std::vector<float> samples_;
    bool wrap_;
};

} // namespace tools::sounds
