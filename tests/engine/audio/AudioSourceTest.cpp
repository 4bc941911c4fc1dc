/*
 * Drives an audio source through the world's simulated clock and checks its state and position
 * after a known number of steps. A step is 1/60 s, so durations turn into exact frame counts: the
 * usual 0.25 s clip lasts 15 steps. Position changes come from stepping the world, while Play,
 * Pause, Stop and enabling show in IsPlaying at once.
 */
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "tests/engine/audio/AudioTestClips.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using engine::AudioSource;

class AudioSourceTest : public pbtest::WorldTest {
  protected:
    // The clip is mono at 48000 Hz, so 0.25 s gives 12000 samples. Each call makes its own clip,
    // which a test may alter without touching another source.
    AudioSource* MakeSource(float seconds = 0.25f) {
        auto* obj = world.CreateObject("speaker");
        auto* s = obj->AddComponent<AudioSource>();
        s->clip = pbtest::ConstantClip("tone", 0.1f, static_cast<int>(seconds * 48000));
        return s;
    }
    // Frames of 1/60 s until the source stops, at most `limit`.
    int FramesUntilStopped(AudioSource& s, int limit = 1000) {
        int n = 0;
        // The limit keeps a source that never stops from hanging the test; the result then equals
        // the limit.
        while (s.IsPlaying() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheSimulatedClock) {
    AudioSource* s = MakeSource(0.25f); // 15 frames of 1/60 s
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->GetTime(), 0);
    Step(6);
    EXPECT_NEAR(s->GetTime(), 0.1f, 1e-6f);
    EXPECT_EQ(FramesUntilStopped(*s), 9);
    // Reaching the end rewinds the position to the start.
    EXPECT_FLOAT_EQ(s->GetTime(), 0);
}

TEST_F(AudioSourceTest, PitchAndClipRateSetTheSpeed) {
    struct Case {
        float pitch;
        int rate;
        int frames;
    };
    // 0.25 s of samples at 48 kHz lasts 0.125 s at pitch 2; 12000 samples at 24 kHz last 0.5 s.
    for (Case c :
         {Case{1, 48000, 15}, Case{2, 48000, 8}, Case{0.5f, 48000, 30}, Case{1, 24000, 30}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = MakeSource();
        s->clip->frequency = c.rate;
        s->pitch = c.pitch;
        s->Play();
        // At pitch 2 the clip lasts 7.5 steps, and the source stops in the step that passes the
        // end, hence 8.
        EXPECT_EQ(FramesUntilStopped(*s), c.frames);
    }
}

TEST_F(AudioSourceTest, LoopingWrapsAndKeepsPlaying) {
    AudioSource* s = MakeSource(0.25f);
    s->loop = true;
    s->Play();
    Step(18); // 0.3 s
    EXPECT_TRUE(s->IsPlaying());
    // The overshoot is carried over the wrap: 0.3 - 0.25 = 0.05, not a restart from 0.
    EXPECT_NEAR(s->GetTime(), 0.05f, 1e-5f);
}

TEST_F(AudioSourceTest, DelayPauseAndPositionWrites) {
    AudioSource* s = MakeSource(0.25f);
    // The delay takes 6 steps, during which the source counts as playing but stays at position 0.
    s->PlayDelayed(0.1f);
    EXPECT_TRUE(s->IsPlaying());
    Step(6);
    EXPECT_FLOAT_EQ(s->GetTime(), 0);
    Step(3);
    EXPECT_NEAR(s->GetTime(), 0.05f, 1e-5f);

    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    // Twice the clip's length, so a pause that let time run on would show.
    Step(30);
    EXPECT_NEAR(s->GetTime(), 0.05f, 1e-5f);
    s->UnPause();
    Step(3);
    EXPECT_NEAR(s->GetTime(), 0.1f, 1e-5f);

    s->SetTime(0.2f);
    Step(3);
    EXPECT_FALSE(s->IsPlaying()); // 0.2 + 0.05 reaches the end

    s->SetTime(0.15f); // set while stopped: Play starts there
    s->Play();
    EXPECT_EQ(FramesUntilStopped(*s), 6);
    s->Play();
    s->Play(); // a second Play restarts
    // The full 15 steps, neither shortened nor doubled by the repeated call.
    EXPECT_EQ(FramesUntilStopped(*s), 15);
}

TEST_F(AudioSourceTest, ReEnablingAPlayingSourceRestartsIt) {
    AudioSource* s = MakeSource(0.25f);
    // With this off, a start on re-enabling can come only from the source having been playing
    // before.
    s->playOnAwake = false;
    s->Play();
    Step(6);
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->GetTime(), 0);

    s->Object().SetActive(false);
    s->Object().SetActive(true);
    EXPECT_TRUE(s->IsPlaying());

    s->Stop();
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->IsPlaying()); // it was not playing
    s->SetEnabled(false);
    s->Play(); // a disabled source does not start
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledWithAClip) {
    auto* obj = world.CreateObject("auto");
    // Inactive while it is set up, so the component is first enabled when its clip is already
    // there.
    obj->SetActive(false);
    auto* s = obj->AddComponent<AudioSource>();
    s->clip = pbtest::ConstantClip("tone", 0.1f, 4800);
    obj->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStops) {
    AudioSource* s = MakeSource(0.25f);
    s->Play();
    Step(2);
    s->clip = pbtest::ConstantClip("other", 0.1f, 4800);
    // The new clip is written straight to the field, and by the end of the next step the source
    // has stopped.
    Step();
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    // 4800 samples at 48000 Hz are 0.1 s, or 6 steps.
    EXPECT_EQ(FramesUntilStopped(*s), 6);
}

TEST_F(AudioSourceTest, DestroyAfterTheClipLengthEndsWithTheSound) {
    AudioSource* s = MakeSource(0.25f);
    s->Play();
    engine::Ref<engine::SceneObject> holder(&s->Object());
    world.Destroy(&s->Object(), s->clip->Length());
    for (int frame = 1; frame <= 15; ++frame) {
        ASSERT_TRUE(holder) << "frame " << frame;
        // Read before stepping, because the 15th step destroys the object and s must not be used
        // after it.
        bool playing = s->IsPlaying();
        Step();
        EXPECT_EQ(playing, true) << "frame " << frame;
    }
    EXPECT_FALSE(holder);
}

} // namespace
