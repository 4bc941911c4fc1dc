/*
 * Plays clips of known sample values through sources in a headless world and checks what the mixer
 * produces. Most tests call Mix directly on a small buffer, so each expected sample can be worked
 * out by hand. The last two instead step the world and let its frames drive an output, first a
 * null one and then SDL's dummy device.
 */
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioSource.hpp"
#include "tests/engine/audio/AudioTestClips.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using engine::AudioMixer;
using engine::AudioSource;

class AudioMixerTest : public pbtest::WorldTest {
  protected:
    AudioMixer& mixer = world.GetService<AudioMixer>();
    // 256 stereo frames, interleaved: left at even indices, right at odd ones, so out[511] is the
    // last right sample.
    std::vector<float> out = std::vector<float>(2 * 256);

    void AddListener() { world.CreateObject("ear")->AddComponent<engine::AudioListener>(); }
    // Looping keeps short clips sounding for the whole test. The returned source may still be
    // changed before the next Mix.
    AudioSource* Play(std::shared_ptr<engine::AudioClip> clip, float volume = 1) {
        auto* s = world.CreateObject("speaker")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->volume = volume;
        s->loop = true;
        s->Play();
        return s;
    }
};

TEST_F(AudioMixerTest, SumsTheSourcesHeardAtTheirVolumes) {
    AddListener();
    Play(pbtest::ConstantClip("a", 0.2f, 1000), 1.0f);
    // 0.2 * 1 + 0.4 * 0.5 = 0.4 on both sides; the muted source would raise it to 0.7.
    Play(pbtest::ConstantClip("b", 0.4f, 1000, 48000, 2), 0.5f);
    AudioSource* muted = Play(pbtest::ConstantClip("c", 0.3f, 1000));
    muted->mute = true;
    mixer.Mix(out);
    EXPECT_NEAR(out[0], 0.4f, 1e-6f);
    EXPECT_NEAR(out[511], 0.4f, 1e-6f);
}

TEST_F(AudioMixerTest, PanMovesTheSoundToOneSide) {
    AddListener();
    Play(pbtest::ConstantClip("a", 0.5f, 1000))->panStereo = 1;
    mixer.Mix(out);
    EXPECT_NEAR(out[0], 0, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
}

TEST_F(AudioMixerTest, NothingIsHeardWithoutAListenerButPlaybackAdvances) {
    AudioSource* s = Play(pbtest::ConstantClip("a", 0.5f, 48000));
    mixer.Mix(out);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    EXPECT_EQ(s->GetTimeSamples(), 256);
}

TEST_F(AudioMixerTest, ResamplesForPitchAndClipRate) {
    AddListener();
    struct Case {
        int rate;
        float pitch;
        // Equals pitch * rate / 48000, e.g. 1.5 * 32000 / 48000 = 1.
        double step; // clip frames per output frame
    };
    for (Case c : {Case{48000, 2, 2}, Case{24000, 1, 0.5}, Case{32000, 1.5f, 1}}) {
        SCOPED_TRACE(c.rate);
        // Removes the speaker of the previous pass so that one ramp sounds at a time; the first
        // pass has none yet.
        world.DestroyImmediate(world.Find("speaker"));
        AudioSource* s = Play(pbtest::RampClip(4000, c.rate));
        s->pitch = c.pitch;
        mixer.Mix(out);
        for (int i = 0; i < 256; ++i) {
            // At step 0.5, output frame 1 falls between clip frames 0 and 1 and must be 0.5 / 4000
            // = 0.000125. The tolerance is tighter than that, so picking the nearest frame would
            // fail.
            EXPECT_NEAR(out[2 * i], c.step * i / 4000, 1e-5) << i;
        }
    }
}

TEST_F(AudioMixerTest, LimitsTheSumBelowFullScale) {
    AddListener();
    for (int i = 0; i < 8; ++i) {
        Play(pbtest::ConstantClip("loud", 0.9f, 1000));
    }
    mixer.Mix(out);
    for (float v : out) {
        EXPECT_LE(std::fabs(v), 0.98f + 1e-6f);
    }
    // The raw sum is 8 * 0.9 = 7.2. The limited result must still be louder than one source alone.
    EXPECT_GT(out[0], 0.9f);
}

TEST_F(AudioMixerTest, FramesFeedTheOutputOnTheClock) {
    // The mixer takes ownership; the raw pointer is kept just to read the counters.
    auto* output = new engine::NullAudioOutput();
    mixer.SetOutput(std::unique_ptr<engine::AudioOutput>(output));
    AddListener();
    Play(pbtest::ConstantClip("a", 0.25f, 48000));
    Step(60);
    // 60 steps of 1/60 s make one second, 800 frames a step.
    EXPECT_EQ(output->FramesSubmitted(), 48000);
    EXPECT_NEAR(output->Peak(), 0.25f, 1e-6f);
    mixer.paused = true;
    output->ResetPeak();
    Step(6);
    EXPECT_EQ(output->Peak(), 0.0f);
}

// The device path, on SDL's dummy driver: playback still follows the world's clock.
TEST_F(AudioMixerTest, TheDeviceOutputKeepsPlaybackOnTheClock) {
    // Must be set before the device is opened, since SDL picks its driver then.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Status opened = mixer.OpenDevice();
    ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
    AddListener();
    AudioSource* s = Play(pbtest::ConstantClip("a", 0.25f, 48000));
    s->loop = false;
    Step(30);
    EXPECT_NEAR(s->GetTime(), 0.5f, 1e-5f);
    Step(30);
    EXPECT_FALSE(s->IsPlaying());
    mixer.SetOutput(nullptr);
}

} // namespace
