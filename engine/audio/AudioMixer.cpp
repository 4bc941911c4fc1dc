/*
 * Mixes the sources into stereo blocks paced by the world's unscaled clock. RunPhase compares the
 * clock with the frames already mixed and, block by block, calls Mix and submits the result. Mix
 * adds up the sources through MixSource and then limits the sum. MixSource leaves position, state
 * and last gains on the source, which is where the next block picks up. The source list holds
 * plain pointers, so a source must be removed before it dies.
 */
#include "engine/audio/AudioMixer.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/SdlAudioOutput.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Clip positions are 32.32 fixed point, with the whole frame in the upper half: frame 2.5 is (2 <<
// 32) + (1 << 31). AudioSource shifts by a literal 32, so the two must change together.
constexpr int FracBits = 32;
constexpr uint64_t FracMask = (uint64_t{1} << FracBits) - 1;
constexpr float FracScale = 1.0f / 4294967296.0f;
constexpr float LimitThreshold = 0.98f;
// Recovery of the limiter's gain: about 50 ms.
const float LimitRelease = 1.0f - std::exp(-1.0f / (0.05f * AudioMixer::Rate));

// The gain of each side and what is added to it per output frame, so volume and pan changes ramp
// across a block instead of jumping.
struct Gains {
    float left, right, stepLeft, stepRight;
};

// Linear interpolation between frame idx and idx + 1; the caller guarantees idx + 1 exists.
template <int C>
void RenderRun(const float* s, uint64_t& pos, uint64_t step, float* out, int n, Gains& g) {
    // Adds to out, so sources sum up. pos and g are references, which lets the next run continue
    // where this one ended.
    for (int i = 0; i < n; ++i) {
        const uint64_t idx = pos >> FracBits;
        const float t = static_cast<float>(pos & FracMask) * FracScale;
        const float* a = s + idx * C;
        if constexpr (C == 1) {
            float v = a[0] + (a[1] - a[0]) * t;
            out[2 * i] += v * g.left;
            out[2 * i + 1] += v * g.right;
        } else {
            out[2 * i] += (a[0] + (a[2] - a[0]) * t) * g.left;
            out[2 * i + 1] += (a[1] + (a[3] - a[1]) * t) * g.right;
        }
        g.left += g.stepLeft;
        g.right += g.stepRight;
        pos += step;
    }
}

// The last frame of the clip: interpolates towards the first one when looping, holds otherwise.
template <int C>
void RenderEdge(const AudioClip& clip, uint64_t pos, bool loop, float* out, const Gains& g) {
    const int64_t frames = clip.Frames();
    const int64_t idx = static_cast<int64_t>(pos >> FracBits);
    const int64_t next = idx + 1 < frames ? idx + 1 : (loop ? 0 : idx);
    const float t = static_cast<float>(pos & FracMask) * FracScale;
    for (int c = 0; c < 2; ++c) {
        // A mono clip feeds both sides from its single channel.
        const int ch = C == 1 ? 0 : c;
        float a = clip.samples[static_cast<size_t>(idx * C + ch)];
        float b = clip.samples[static_cast<size_t>(next * C + ch)];
        out[c] += (a + (b - a) * t) * (c == 0 ? g.left : g.right);
    }
}

} // namespace

AudioMixer::AudioMixer(World& world)
    : world_(world), output_(std::make_unique<NullAudioOutput>()),
      block_(static_cast<size_t>(BlockFrames) * 2) {
    // Starts at the current clock, so a mixer created at 10 s begins at frame 480000 and does not
    // mix the time before it existed.
    mixedFrames_ = std::llround(world.GetTime().unscaledTime * Rate);
    world.AddSystem(this);
}

AudioMixer::~AudioMixer() {
    world_.RemoveSystem(this);
    // Sources may outlive the mixer; with mixer_ cleared, their OnDestroy skips Remove.
    for (AudioSource* s : sources_) {
        s->mixer_ = nullptr;
    }
}

Status AudioMixer::OpenDevice() {
    auto device = SdlAudioOutput::Open(Rate);
    if (!device) {
        return Error{device.ErrorText()};
    }
    output_ = std::move(device.Value());
    return Status::Success();
}

void AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
    // Null selects the null output, so output_ can be dereferenced without a check.
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

void AudioMixer::Add(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
}

void AudioMixer::Remove(AudioSource* source) {
    std::erase(sources_, source);
}

void AudioMixer::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Input) {
        return;
    }
    // Taken from the total time and not from summed frame deltas, so rounding errors do not pile
    // up. A step of 1/60 s is 800 frames: one block of 512 and one of 288.
    const int64_t target = std::llround(world_.GetTime().unscaledTime * Rate);
    while (mixedFrames_ < target) {
        const int n = static_cast<int>(std::min<int64_t>(BlockFrames, target - mixedFrames_));
        std::span<float> out(block_.data(), static_cast<size_t>(n) * 2);
        Mix(out);
        output_->Submit(out);
        mixedFrames_ += n;
    }
}

void AudioMixer::Mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    const int frames = static_cast<int>(out.size() / 2);
    // RunPhase still counts these frames as mixed, so unpausing does not try to catch up on them.
    if (paused) {
        return;
    }
    const bool heard = listeners_ > 0;
    for (AudioSource* s : sources_) {
        MixSource(*s, out.data(), frames, heard);
    }
    Limit(out.data(), frames);
}

void AudioMixer::MixSource(AudioSource& src, float* out, int frames, bool heard) {
    using State = AudioSource::State;
    int at = 0;
    if (src.state_ == State::Delayed) {
        // A delay of 700 frames uses up a block of 512, and the source then starts at frame 188 of
        // the next.
        if (src.delayFrames_ >= frames) {
            src.delayFrames_ -= frames;
            return;
        }
        at = static_cast<int>(src.delayFrames_);
        src.delayFrames_ = 0;
        src.state_ = State::Playing;
    }
    if (src.state_ != State::Playing) {
        return;
    }
    const AudioClip* clip = src.playing_.get();
    if (src.clip.get() != clip || !clip || clip->Frames() == 0) {
        src.Stop(); // the clip was changed or taken away under it
        return;
    }
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 advances 0.91875. Negative pitch
    // counts as 0.
    const double speed = static_cast<double>(clip->frequency) / Rate * std::max(src.pitch, 0.0f);
    const uint64_t step = static_cast<uint64_t>(std::llround(std::ldexp(speed, FracBits)));
    // The source holds its place and stays playing. The division by step below also relies on this
    // return.
    if (step == 0) {
        return;
    }

    const float volume = heard && !src.mute ? std::clamp(src.volume * masterVolume, 0.0f, 1.0f) : 0;
    const float pan = std::clamp(src.panStereo, -1.0f, 1.0f);
    // Pan only lowers the opposite side: at volume 1, pan 0.5 gives left 0.5 and right 1.
    const float targetLeft = volume * (pan > 0 ? 1 - pan : 1);
    const float targetRight = volume * (pan < 0 ? 1 + pan : 1);
    // AudioSource sets -1 when it starts or resumes; the first block then begins at the target
    // gain with no ramp.
    if (src.lastGainLeft_ < 0) {
        src.lastGainLeft_ = targetLeft;
        src.lastGainRight_ = targetRight;
    }
    Gains g{src.lastGainLeft_, src.lastGainRight_, (targetLeft - src.lastGainLeft_) / frames,
            (targetRight - src.lastGainRight_) / frames};
    src.lastGainLeft_ = targetLeft;
    src.lastGainRight_ = targetRight;
    // The starting gains must be zero too, or muting would cut off the ramp down.
    const bool silent = targetLeft == 0 && targetRight == 0 && g.left == 0 && g.right == 0;

    const int64_t clipFrames = clip->Frames();
    const uint64_t end = static_cast<uint64_t>(clipFrames) << FracBits;
    const uint64_t lastFrame = static_cast<uint64_t>(clipFrames - 1) << FracBits;
    uint64_t& pos = src.position_;
    while (at < frames) {
        if (pos >= end) {
            if (!src.loop) {
                src.state_ = State::Stopped;
                pos = 0;
                return;
            }
            // Keeps the overshoot past the end, so a loop stays in time across the seam.
            pos %= end;
        }
        int n = frames - at;
        if (pos < lastFrame) {
            // Steps until pos reaches the last frame, rounded up, so each rendered position still
            // has a following frame. With 3 frames to go and a step of 2, that is 2 positions: 0
            // and 2.
            n = static_cast<int>(std::min<uint64_t>(n, (lastFrame - pos + step - 1) / step));
            if (silent) {
                pos += step * n;
            } else if (clip->channels == 1) {
                RenderRun<1>(clip->samples.data(), pos, step, out + 2 * at, n, g);
            } else {
                RenderRun<2>(clip->samples.data(), pos, step, out + 2 * at, n, g);
            }
        } else {
            // One output frame at a time, since the next step may pass the end of the clip.
            n = 1;
            if (!silent) {
                if (clip->channels == 1) {
                    RenderEdge<1>(*clip, pos, src.loop, out + 2 * at, g);
                } else {
                    RenderEdge<2>(*clip, pos, src.loop, out + 2 * at, g);
                }
                g.left += g.stepLeft;
                g.right += g.stepRight;
            }
            pos += step;
        }
        at += n;
    }
    // NOTE: finishing exactly at the clip's end stops now, not one block later, so a source
    // stops on the frame its length runs out.
    if (pos >= end) {
        if (src.loop) {
            pos %= end;
        } else {
            src.state_ = State::Stopped;
            pos = 0;
        }
    }
}

void AudioMixer::Limit(float* out, int frames) {
    float gain = limiterGain_;
    for (int i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
        float target = peak > LimitThreshold ? LimitThreshold / peak : 1.0f;
        gain = target < gain ? target : gain + (target - gain) * LimitRelease;
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
    limiterGain_ = gain;
}

} // namespace engine
