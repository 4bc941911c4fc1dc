// The play pages in whole headless runs set up as the executable sets them up (--page-scene,
// --skip-intro, the synthetic camera, 540 x 960): the gift game played to the win by swipes,
// against a run without swipes; objects tapped on the tap-and-hit page.
//
// The gift game's script is made by a player that watches each present come and swipes the
// catcher to its lane (touch and mouse drags in turn); the script is then replayed alone in a
// fresh run, so every catch of the replay comes from its swipes. With PB_PLAY_SCRIPTS=<folder>
// the scripts are written there (gift-game.json, gift-game-no-swipes.json), for
//   picturebook --headless --frames N --dt 0.033333 --script gift-game.json
//               --page-scene Prefabs/ARContent/Play/GiftGame --skip-intro --frames-out DIR
#include "app/page_behaviours/HitToAnimator.hpp"
#include "app/page_behaviours/SantaGame.hpp"
#include "app/page_behaviours/TapAnimation.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/scenarios/PlayRun.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using scenario::FindGame;
using scenario::PlayRun;
using scenario::Text;
using scenario::WayIn;

constexpr const char* GiftGame = "Prefabs/ARContent/Play/GiftGame";
constexpr const char* TapHit = "Prefabs/ARContent/Play/TapHit";

// What a gift-game run came to.
struct GameEnd {
    int caught = 0;
    bool won = false;         // "Final" reached on the page
    bool switchedOff = false; // the game's object after "E_FinalEnd"
    int presents = 0;
};

// Watches a run: presents seen, the page's state, the game's end.
struct GameWatch {
    GameEnd end;
    engine::Ref<engine::SceneObject>
        lastGift; // a handle: a new present may take a freed one's place
    void Look(engine::World& w) {
        app::SantaGame* game = FindGame(w);
        if (!game) {
            return;
        }
        end.caught = game->_collectCount;
        if (engine::SceneObject* gift = game->GiftInFlight(); gift && gift != lastGift.Get()) {
            lastGift = gift;
            ++end.presents;
        }
        auto* page = game->Object().Parent()->GetComponent<engine::Animator>();
        const std::string* state = page ? page->CurrentStateName() : nullptr;
        end.won = end.won || (state && (*state == "Final" || *state == "Done"));
        end.switchedOff = !game->Object().ActiveSelf();
    }
};

void Keep(const std::string& name, const nlohmann::json& events) {
    if (const char* out = std::getenv("PB_PLAY_SCRIPTS")) {
        std::ofstream(std::string(out) + "/" + name) << Text(events) << "\n";
    }
}

TEST(PlayPagesScenario, SwipesWinTheGiftGameAndNoSwipesCatchFewer) {
    constexpr int Frames = 30 * 75; // the way in, the introduction, 25 presents, the final
    // The player's run: its swipes and the start click become the script.
    nlohmann::json script = WayIn();
    GameEnd played;
    {
        PlayRun run(GiftGame, script, Frames);
        scenario::Player player(run.headless.world);
        GameWatch watch;
        ASSERT_EQ(run.Run([&](engine::World& w) {
            player.Look(w);
            watch.Look(w);
        }),
                  EXIT_SUCCESS);
        played = watch.end;
        for (const auto& e : player.Events()) {
            script.push_back(e);
        }
    }
    ASSERT_TRUE(played.won) << "the player won (" << played.caught << " caught)";

    // The script alone, in a fresh run.
    GameWatch replay;
    {
        PlayRun run(GiftGame, script, Frames);
        ASSERT_EQ(run.Run([&](engine::World& w) { replay.Look(w); }), EXIT_SUCCESS);
    }
    EXPECT_EQ(replay.end.caught, 25);
    EXPECT_EQ(replay.end.presents, played.presents) << "the same presents came";
    EXPECT_TRUE(replay.end.won);
    EXPECT_TRUE(replay.end.switchedOff) << "the final's end switches the game off";
    Keep("gift-game.json", script);

    // The start click only: the catcher stays in the middle lane.
    nlohmann::json still = WayIn();
    for (const auto& e : script) {
        if (e["type"] == "click" && e["at"].get<double>() > 5) {
            still.push_back(e);
        }
    }
    ASSERT_EQ(still.size(), WayIn().size() + 1);
    GameWatch idle;
    {
        PlayRun run(GiftGame, still, Frames);
        ASSERT_EQ(run.Run([&](engine::World& w) { idle.Look(w); }), EXIT_SUCCESS);
    }
    Keep("gift-game-no-swipes.json", still);
    EXPECT_GT(idle.end.presents, 25) << "the game went on";
    EXPECT_GT(idle.end.caught, 0) << "the middle lane's presents";
    EXPECT_LT(idle.end.caught, 25);
    EXPECT_FALSE(idle.end.won);
}

TEST(PlayPagesScenario, TapsOnTheTapAndHitPagePlayTheirAnimations) {
    // Screen points (bottom-left origin) of the page's cards as the camera sees them.
    nlohmann::json script = WayIn();
    const struct {
        double at;
        int x, y;
    } taps[] = {
        {6.0, 270, 480},  // during the introduction: nothing reacts
        {9.0, 140, 640},  // the tree
        {10.0, 385, 640}, // the house
        {11.0, 60, 860},  // empty paper: only the character
        {12.0, 405, 415}, // the flower
        {13.0, 485, 220}, // the finish button
    };
    for (const auto& t : taps) {
        script.push_back({{"at", t.at}, {"type", "tap"}, {"pos", {t.x, t.y}}, {"id", 0}});
    }
    Keep("tap-hit.json", script);
    PlayRun run(TapHit, script, 30 * 16);
    std::vector<std::string> page, character;
    bool goodJob = false;
    auto note = [](std::vector<std::string>& seen, const engine::Animator* a) {
        const std::string* s = a ? a->CurrentStateName() : nullptr;
        if (s && (seen.empty() || seen.back() != *s)) {
            seen.push_back(*s);
        }
    };
    ASSERT_EQ(run.Run([&](engine::World& w) {
        auto* hit = w.FindComponent<app::HitToAnimator>();
        auto* tap = w.FindComponent<app::TapAnimation>();
        if (!hit || !tap) {
            return;
        }
        note(page, hit->animator.Get());
        note(character, tap->_mainAnimator.Get());
        goodJob = goodJob || hit->animator->GetBool("GoodJobAnimEnd");
    }),
              EXIT_SUCCESS);
    EXPECT_EQ(page, (std::vector<std::string>{"Intro", "Play", "Tree", "Play", "House", "Play",
                                              "Flower", "Play", "End", "Done"}));
    EXPECT_EQ(character, (std::vector<std::string>{"Idle", "Wave", "Idle", "Jump", "Idle", "Spin",
                                                   "Idle", "Wave", "Idle"}));
    EXPECT_TRUE(goodJob) << "the ending's state was left";
}

} // namespace
