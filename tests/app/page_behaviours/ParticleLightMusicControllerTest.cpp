// The light show: both programmes' switching rhythm on the simulated clock, lamp groups, and the
// cases where the show must not start.
#include "app/page_behaviours/ParticleLightMusicController.hpp"
#include "engine/routine/RoutineScheduler.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/page_behaviours/BehaviourOnRow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Frames of 0.05 s: every wait of the show is a whole number of them.
constexpr float Dt = 0.05f;

struct Show : pbtest::BehaviourOnRow<app::ParticleLightMusicController> {
    Show(int lamps, bool lampsActive, void (*configure)(app::ParticleLightMusicController&))
        : BehaviourOnRow(
              Dt, "Lamps", "Lamp", lamps,
              [&](engine::SceneObject& lamp, int) { lamp.SetActive(lampsActive); }, configure) {}

    engine::SceneObject* row = root;
    app::ParticleLightMusicController* show = behaviour;
    std::vector<std::string> states; // lamp states after each frame, '1' for active

    std::string Lamps() const {
        std::string s;
        for (engine::SceneObject* lamp : row->Children()) {
            s += lamp->ActiveSelf() ? '1' : '0';
        }
        return s;
    }
    // Runs until `seconds` after the first frame (the frame the show starts in is time 0).
    void RunTo(double seconds) {
        const auto frames = static_cast<size_t>(std::lround(seconds / Dt)) + 1;
        while (states.size() < frames) {
            headless.Step();
            states.push_back(Lamps());
        }
    }
    const std::string& At(double seconds) {
        RunTo(seconds);
        return states[static_cast<size_t>(std::lround(seconds / Dt))];
    }
};

struct Row {
    double time;
    const char* lamps;
};

void ExpectRhythm(Show& show, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        EXPECT_EQ(show.At(r.time), r.lamps) << "at " << r.time << " s";
    }
}

void ProgrammeZero(app::ParticleLightMusicController& c) {
    c.workState = 0;
    c.TimeClip = 0.5f;
    c.speed = 0.1f;
    c.TimeToOffLights = 0.25f;
    c.Count = 10;
}

TEST(ParticleLightMusicController, ProgrammeZeroBlinksTenTimesThenRunsTheLightTenPasses) {
    Show show(4, true, ProgrammeZero);
    ExpectRhythm(show, {
                           // ten blink states of 0.5 s, off first, the last one on
                           {0.0, "0000"},
                           {0.25, "0000"},
                           {0.5, "1111"},
                           {1.0, "0000"},
                           {1.5, "1111"},
                           {4.0, "0000"},
                           {4.5, "1111"},
                           {4.95, "1111"},
                           // the running light starts at lamp 0 over lamps that are all on;
                           // 0.25 s later the lamps go off behind it at the same pace
                           {5.0, "1111"},
                           {5.2, "1111"},
                           {5.25, "0111"},
                           {5.35, "0011"},
                           {5.4, "1011"}, // the first wrap back to lamp 0
                           {5.45, "1001"},
                           {5.5, "1101"},
                           {5.55, "1100"},
                           {5.6, "1110"},
                           {5.65, "0110"},
                           {5.7, "0111"},
                           {5.75, "0011"},
                           {5.8, "1011"},
                           // the tenth pass ends at 9.0; the switching-off chain's wrap at
                           // 8.85 finds Count at 0 and ends it
                           {8.8, "1110"},
                           {8.85, "1110"},
                           {8.9, "1111"},
                           {8.95, "1111"},
                       });
}

TEST(ParticleLightMusicController, LaterCyclesBlinkNineTimesAndStartWithAWrap) {
    Show show(4, true, ProgrammeZero);
    ExpectRhythm(show, {
                           // the alternation goes on where the first blinking left it
                           {9.0, "0000"},
                           {9.5, "1111"},
                           {12.5, "1111"},
                           {13.0, "0000"},
                           // number is still past the last lamp: the first step is a wrap
                           {13.5, "1000"},
                           {13.6, "1100"},
                           {13.7, "1110"},
                           {13.75, "0110"},
                       });
    EXPECT_EQ(show.show->_count, 9);
}

void ProgrammeOne(app::ParticleLightMusicController& c) {
    c.workState = 1;
    c.TimeClip = 0.5f;
}

TEST(ParticleLightMusicController, ProgrammeOneFlashesThenLightsEveryThirdLamp) {
    Show show(7, false, ProgrammeOne);
    ExpectRhythm(show, {
                           {0.0, "1111111"},
                           {0.2, "1111111"},
                           {0.35, "1111111"},
                           {0.4, "0000000"},
                           {0.5, "1111111"},
                           {0.7, "0000000"}, // the group part begins
                           {0.75, "1001001"},
                           {1.2, "1001001"},
                           {1.25, "0000000"},
                           {1.3, "0100100"},
                           {1.8, "0000000"},
                           {1.85, "0010010"},
                           {2.35, "0000000"},
                           {2.4, "1001001"},
                           // the 15th step switches group 1 on and returns to the flashes,
                           // which start from the flag the group part left
                           {4.55, "0000000"},
                           {4.6, "0100100"},
                           {4.65, "1111111"},
                           {4.85, "0000000"},
                           {4.95, "1111111"},
                           {5.15, "0000000"},
                           {5.25, "0000000"},
                           {5.3, "0010010"},
                       });
}

TEST(ParticleLightMusicController, ProgrammeOneWithoutFlashesStartsInTheGroupPart) {
    Show show(4, false, [](app::ParticleLightMusicController& c) {
        ProgrammeOne(c);
        c.clipLight = false;
    });
    // NOTE: the start flips no flag, so the second step sets group 0 on again: it stays on for
    // two clips, as the flashes' first state does.
    ExpectRhythm(show,
                 {{0.0, "1001"}, {0.5, "1001"}, {0.95, "1001"}, {1.0, "0000"}, {1.05, "0100"}});
}

TEST(ParticleLightMusicController, AnotherProgrammeTouchesNoLamp) {
    Show show(3, true, [](app::ParticleLightMusicController& c) { c.workState = 2; });
    show.RunTo(3);
    for (const std::string& s : show.states) {
        EXPECT_EQ(s, "111");
    }
}

TEST(ParticleLightMusicController, ADeactivatedShowDoesNotResumeByItself) {
    Show show(4, true, ProgrammeZero);
    EXPECT_EQ(show.At(0.5), "1111");
    show.row->SetActive(false);
    show.RunTo(2);
    show.row->SetActive(true);
    show.RunTo(12);
    for (size_t i = static_cast<size_t>(std::lround(0.55 / Dt)); i < show.states.size(); ++i) {
        EXPECT_EQ(show.states[i], "1111") << i;
    }
}

TEST(ParticleLightMusicController, TheSwitchingOffChainsDoNotPileUp) {
    static float offDelay;
    for (float delay : {0.25f, 0.4f, 0.8f, 1.0f, 1.3f}) {
        offDelay = delay;
        Show show(4, true, [](app::ParticleLightMusicController& c) {
            ProgrammeZero(c);
            c.TimeToOffLights = offDelay;
        });
        size_t most = 0;
        for (int i = 0; i < 12000; ++i) { // ten minutes
            show.headless.Step();
            most = std::max(most, show.world.GetService<engine::RoutineScheduler>().RunningCount());
        }
        // The running light, one switching-off chain and at most its pending start.
        EXPECT_LE(most, 3u) << delay;
    }
}

struct Refusal {
    const char* name;
    int lamps;
    int workState;
    int count;
    const char* logged;
};

class ShowRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ShowRefusal, TheShowDoesNotStartAndSaysWhy) {
    const Refusal& r = GetParam();
    static int workState, count;
    workState = r.workState;
    count = r.count;
    Show show(r.lamps, true, [](app::ParticleLightMusicController& c) {
        ProgrammeZero(c);
        c.workState = workState;
        c.Count = count;
    });
    show.RunTo(12);
    for (const std::string& s : show.states) {
        EXPECT_EQ(s, std::string(static_cast<size_t>(r.lamps), '1'));
    }
    EXPECT_TRUE(pbtest::AnyLineHolds(show.headless.log, r.logged));
}

INSTANTIATE_TEST_SUITE_P(Guards, ShowRefusal,
                         ::testing::Values(Refusal{"NoLampsProgrammeZero", 0, 0, 10, "no lamps"},
                                           Refusal{"NoLampsProgrammeOne", 0, 1, 10, "no lamps"},
                                           Refusal{"CountZero", 4, 0, 0, "Count 0 below 1"},
                                           Refusal{"CountNegative", 4, 0, -3, "Count -3 below 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleLightMusicController, CountZeroStillRunsProgrammeOne) {
    Show show(3, false, [](app::ParticleLightMusicController& c) {
        ProgrammeOne(c);
        c.Count = 0;
    });
    EXPECT_EQ(show.At(0), "111");
}

} // namespace
