// The book's pages played the way a child plays them, in whole headless runs with the synthetic
// camera over each page (its own scene, nothing overridden): a tap page's character answers
// taps, a hit page's friends hop where they are tapped, light shows and dance floors run, the
// finish button ends the page, and page 17's gift game is won by swipes.
#include "app/page_behaviours/FloorLight.hpp"
#include "app/page_behaviours/HitToAnimator.hpp"
#include "app/page_behaviours/ParticleLightMusicController.hpp"
#include "app/page_behaviours/SantaGame.hpp"
#include "app/page_behaviours/TapAnimation.hpp"
#include "app/page_behaviours/VFXSceneLightController.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/scenarios/PlayRun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using scenario::Dt;

// The pages where a child does something with the page itself, and what.
struct PagePlay {
    // The literal serves three times: appended to "Scene_" to find the scene, passed to the way
    // in, and used as the test's name.
    const char* page;
    // Kinds are matched as plain strings, so a misspelt one fails nothing: its check at the end of
    // the test is simply skipped.
    std::vector<std::string> does; // tap, tapfx, hit, halos, lights, floor
};

const std::vector<PagePlay>& Plays() {
    static const std::vector<PagePlay> plays{
        {"marker001", {"tap"}},
        {"marker002", {"hit", "halos"}},
        {"marker004", {"tap", "tapfx"}},
        {"marker006", {"hit"}},
        {"marker007", {"lights"}},
        {"marker008", {"tap", "tapfx"}},
        {"marker009", {"tap"}},
        {"marker011", {"floor"}},
        {"marker012", {"tap", "tapfx"}},
        {"marker013", {"hit"}},
        {"marker014", {"hit", "halos"}},
        {"marker015", {"tap"}},
        {"marker016", {"lights"}},
        {"Brightmoor_markers_01", {"tap"}},
        {"Brightmoor_markers_02", {"tap", "tapfx"}},
        {"Brightmoor_markers_03", {"lights"}},
        {"Brightmoor_markers_05", {"hit"}},
        {"Brightmoor_markers_06", {"tap"}},
        {"Brightmoor_markers_07", {"hit"}},
        {"Brightmoor_markers_08", {"lights", "floor"}},
        {"Brightmoor_markers_10", {"hit"}},
        {"Brightmoor_markers_12", {"hit", "halos"}},
        {"Brightmoor_markers_13", {"hit"}},
        {"Brightmoor_markers_14", {"floor"}},
        {"Brightmoor_markers_16", {"hit"}},
        {"Brightmoor_markers_17", {"floor", "lights"}},
    };
    return plays;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagePlay; a failing case then prints its page.
void PrintTo(const PagePlay& p, std::ostream* os) {
    *os << p.page;
}

bool Does(const PagePlay& p, const std::string& kind) {
    // The match is on the whole word: "tapfx" does not count as "tap", so a page whose tap also
    // shows sparkles lists both.
    return std::find(p.does.begin(), p.does.end(), kind) != p.does.end();
}

// The page's finish button, bottom right (bottom-left origin, 540 x 960).
constexpr engine::Vec2 FinishButton{485, 220};

// Notes a state machine's states in the order they came.
void Note(std::vector<std::string>& seen, const engine::Animator* a) {
    // A missing animator or one without a current state adds nothing. Repeats in a row collapse,
    // so Intro, Intro, Play, Play, Goodbye is kept as three entries, while a state that comes back
    // after another is noted again.
    const std::string* s = a ? a->CurrentStateName() : nullptr;
    if (s && (seen.empty() || seen.back() != *s)) {
        seen.push_back(*s);
    }
}

bool Saw(const std::vector<std::string>& seen, const std::string& state) {
    return std::find(seen.begin(), seen.end(), state) != seen.end();
}

std::string Joined(const std::vector<std::string>& seen) {
    std::string out;
    for (const std::string& s : seen) {
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

// What a run of one page showed.
struct Seen {
    std::vector<std::string> story;     // the page's own state machine
    std::vector<std::string> character; // a tap page's main character
    std::set<std::string> hopped;       // hit friends that answered their tap
    // Each pattern has one character per lamp, '1' for on, so two lamps taking turns give "10" and
    // "01". The set counts different patterns, not the number of changes.
    std::set<std::string> lampPatterns; // which lamps of the light show were on, frame by frame
    std::set<std::string> tileColours;  // the dance floor's first tile
    // Both counts are overwritten whenever the floor is seen, so the checks after the run judge
    // the last look, not a sum.
    int tilesWithLight = 0, tiles = 0;
    std::set<std::string> haloPatterns;
    bool sparkles = false; // a tap's effect showed
    int errors = 0;
};

class PageBehavioursScenario : public ::testing::TestWithParam<PagePlay> {};

TEST_P(PageBehavioursScenario, ThePagePlaysAndItsFinishButtonEndsIt) {
    const PagePlay& play = GetParam();
    const std::string sceneName = std::string("Scene_") + play.page;
    scenario::PlayRun run("", scenario::WayIn(play.page, 1.9, 35), 30 * 20);
    scenario::Feed feed(run.headless.world);
    Seen seen;
    // Negative means that Play has not been seen yet; afterwards it holds the world time from
    // which all taps are scheduled.
    double playFrom = -1;
    // Copied out of the component because the checks need the names after the run; it stays empty
    // if the component never turned up.
    std::vector<std::string> hits;
    size_t hitNext = 0, taps = 0;
    bool finished = false;
    ASSERT_EQ(run.Run([&](engine::World& w) {
        // Looked up afresh on each call, since the scene is absent until the page has been found
        // and loaded; until then the call does nothing.
        engine::SceneObject* scene = w.Find(sceneName);
        auto* story = scene ? scene->GetComponent<engine::Animator>() : nullptr;
        if (!story) {
            return;
        }
        // Noted before the wait for Play, so that a page stuck in an earlier state shows its way
        // there in the failure message.
        Note(seen.story, story);
        const double now = w.GetTime().time;
        if (playFrom < 0 && story->IsInState("Play")) {
            // Set once only: when the story comes back to Play after a hop, the tap schedule does
            // not start over.
            playFrom = now;
        }
        if (playFrom < 0) {
            return;
        }
        const double t = now - playFrom;
        if (auto* tap = scene->GetComponent<app::TapAnimation>()) {
            Note(seen.character, tap->_mainAnimator.Get());
            // Two taps on the paper below the cast, a second and a half apart.
            if (taps < 2 && t > 1.0 + 1.5 * static_cast<double>(taps)) {
                // With taps at 0 and then 1 the limits are 1.0 and 2.5 seconds into Play, so the
                // character gets time to answer the first tap before the second.
                feed.Tap({270, 300});
                ++taps;
            }
            if (engine::SceneObject* fx = scene->FindChild("TapSparkles")) {
                // Once seen it stays true, because the effect may be off again by the last frame.
                seen.sparkles = seen.sparkles || fx->ActiveSelf();
            }
        }
        if (auto* hit = scene->GetComponent<app::HitToAnimator>()) {
            hits = hit->_states;
            // Each friend tapped where the camera sees it, one a second.
            if (hitNext < hit->_colliders.size() && t > 1.0 + static_cast<double>(hitNext)) {
                engine::Collider* c = hit->_colliders[hitNext].Get();
                engine::Camera* camera = engine::Camera::Main(w);
                if (c && camera) {
                    // Worked out at the moment of the tap, so a friend that has moved since the
                    // page opened is still hit.
                    engine::Vec3 at = camera->WorldToScreenPoint(c->GetTransform().Position());
                    feed.Tap({at.x, at.y});
                }
                // Advances even when the collider or camera is missing: that friend is passed
                // over, not tried again, and its absent hop is reported by name at the end.
                ++hitNext;
            }
            for (const std::string& name : hit->_states) {
                // The hops are states of the page's own story, named after the entry in _states
                // plus "Hop"; an entry "Duck" would need a state "DuckHop".
                if (story->IsInState(name + "Hop")) {
                    seen.hopped.insert(name);
                }
            }
        }
        if (auto* show = scene->GetComponentInChildren<app::ParticleLightMusicController>()) {
            std::string pattern;
            for (engine::SceneObject* lamp : show->Object().Children()) {
                pattern += lamp->ActiveSelf() ? '1' : '0';
            }
            seen.lampPatterns.insert(pattern);
        }
        if (auto* floor = scene->GetComponentInChildren<app::FloorLight>()) {
            const auto& tiles = floor->Object().Children();
            seen.tiles = static_cast<int>(tiles.size());
            // Starts again at zero on each look; otherwise nine lit tiles would count as eighteen
            // after two frames.
            seen.tilesWithLight = 0;
            for (engine::SceneObject* tile : tiles) {
                // Only the tile's first child is searched for the light, so the order of a tile's
                // children matters here.
                if (tile->ChildCount() > 0 && tile->Child(0)->GetComponent<engine::Light>()) {
                    ++seen.tilesWithLight;
                }
            }
            if (auto* r =
                    tiles.empty() ? nullptr : tiles[0]->GetComponent<engine::MeshRenderer>()) {
                if (!r->SharedMaterials().empty()) {
                    const engine::Color c = r->SharedMaterials().front()->color;
                    seen.tileColours.insert(std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                                            std::to_string(c.b));
                }
            }
        }
        if (auto* halos = scene->GetComponentInChildren<app::VFXSceneLightController>()) {
            std::string pattern;
            for (const auto& lamp : halos->Lamps) {
                // The glow is the lamp's first child. A null or childless lamp still writes '0',
                // which keeps each lamp at its own place in the pattern.
                pattern +=
                    lamp && lamp->ChildCount() > 0 && lamp->Child(0)->ActiveSelf() ? '1' : '0';
            }
            seen.haloPatterns.insert(pattern);
        }
        // Late enough for both character taps and for five friends, the fifth being due after 5.0
        // seconds. A sixth would fall due together with the finish tap.
        if (!finished && t > 6.0) {
            feed.Tap(FinishButton);
            finished = true;
        }
    }),
              EXIT_SUCCESS);
    for (const engine::LogLine& line : run.headless.log.Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    // Fatal, because without Play nothing was tapped or sampled and the checks below would only
    // repeat the same failure.
    ASSERT_GE(playFrom, 0) << "the page's play never came: " << Joined(seen.story);
    EXPECT_TRUE(Saw(seen.story, "Goodbye")) << "the finish button ends it: " << Joined(seen.story);
    EXPECT_TRUE(Saw(seen.story, "Rest")) << Joined(seen.story);
    if (Does(play, "tap")) {
        // Needs both states somewhere in the record; their order is not checked.
        EXPECT_TRUE(Saw(seen.character, "Jump") && Saw(seen.character, "Spin"))
            << "the character answers two taps: " << Joined(seen.character);
    }
    if (Does(play, "tapfx")) {
        EXPECT_TRUE(seen.sparkles) << "the tap's sparkles";
    }
    if (Does(play, "hit")) {
        // Without this an empty list would let the loop below pass with nothing checked.
        ASSERT_FALSE(hits.empty());
        for (const std::string& name : hits) {
            EXPECT_TRUE(seen.hopped.count(name)) << name << " does not answer its tap";
        }
    }
    if (Does(play, "lights")) {
        EXPECT_GE(seen.lampPatterns.size(), 3u) << "the lamps change";
    }
    if (Does(play, "floor")) {
        // Guards the next check, which zero lit tiles out of zero would satisfy.
        EXPECT_GT(seen.tiles, 0);
        EXPECT_EQ(seen.tilesWithLight, seen.tiles) << "a light on every tile";
        EXPECT_GE(seen.tileColours.size(), 3u) << "the tiles change colour";
    }
    if (Does(play, "halos")) {
        EXPECT_GE(seen.haloPatterns.size(), 2u) << "the halos glow in turn";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageBehavioursScenario, ::testing::ValuesIn(Plays()),
                         [](const ::testing::TestParamInfo<PagePlay>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // which the page names in the table must therefore keep to.
                             return std::string(info.param.page);
                         });

// Page 17: the gift game of its own scene, three times as large and as fast, won by swipes; the
// page's story ends with the win and the game's object goes.
TEST(PageSeventeenScenario, TheGiftGameIsWonBySwipes) {
    scenario::PlayRun run("", scenario::WayIn("marker017", 1.9, 35), 30 * 70);
    scenario::Player player(run.headless.world);
    std::vector<std::string> story;
    // These keep the last values read, so they can still be checked after the run even if the game
    // can no longer be found.
    int caught = 0, presents = 0;
    float speed = 0;
    bool switchedOff = false;
    engine::Ref<engine::SceneObject> lastGift;
    ASSERT_EQ(run.Run([&](engine::World& w) {
        player.Look(w);
        app::SantaGame* game = scenario::FindGame(w);
        engine::SceneObject* scene = w.Find("Scene_marker017");
        if (!game || !scene) {
            return;
        }
        Note(story, scene->GetComponent<engine::Animator>());
        caught = game->_collectCount;
        speed = game->speed;
        switchedOff = !game->Object().ActiveSelf();
        // Counts a gift when it differs from the last one seen. A gap with no gift in flight
        // leaves lastGift alone, so the same object is not counted twice in a row.
        if (engine::SceneObject* gift = game->GiftInFlight(); gift && gift != lastGift.Get()) {
            lastGift = gift;
            ++presents;
        }
    }),
              EXIT_SUCCESS);
    for (const engine::LogLine& line : run.headless.log.Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    EXPECT_FLOAT_EQ(speed, 1.5f) << "the game page's speed, three times";
    // The count must be exact; the number of presents only helps to explain a failure, as it may
    // be higher when some were missed.
    EXPECT_EQ(caught, 25) << presents << " presents came";
    EXPECT_TRUE(Saw(story, "Goodbye")) << Joined(story);
    EXPECT_TRUE(Saw(story, "Rest")) << Joined(story);
    EXPECT_TRUE(switchedOff) << "the ending's end switches the game off";
}

} // namespace
