// The dance floor: set-up of a light per tile, each pattern's pass over 3 x 2 and 1 x 1 grids,
// the fade of one tile, and a grid that cannot start.
#include "app/page_behaviours/FloorLight.hpp"
#include "engine/render/Light.hpp"
#include "engine/scene/SceneObject.hpp"

#include "tests/app/page_behaviours/BehaviourOnRow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float Dt = 0.05f;

struct Floor : pbtest::BehaviourOnRow<app::FloorLight> {
    // A grid given as countX by countY with `tileCount` tiles; tile k has the colour (k/10, 0, 0).
    Floor(int countX, int countY, int tileCount, bool start)
        : BehaviourOnRow(
              Dt, "Floor", "Tile", tileCount,
              [](engine::SceneObject& tile, int k) {
                  auto* r = tile.AddComponent<engine::MeshRenderer>();
                  r->GetMaterial().color = {static_cast<float>(k) / 10, 0, 0, 1};
              },
              [&](app::FloorLight& f) {
                  f.countX = countX;
                  f.countY = countY;
                  f.SetEnabled(start);
              }) {}

    app::FloorLight* floor = behaviour;
    const std::vector<engine::SceneObject*>& tiles = children;

    // Set-up alone, as the first frame does it, without starting the cycle.
    void SetUpOnly() {
        engine::SceneObject* l = world.CreateObject("Light");
        floor->tmpLight = l->AddComponent<engine::Light>()->intensity;
        floor->light = l;
        floor->InitPlanesLamps();
    }
    engine::Color TileColor(int k) const {
        return tiles[k]->GetComponent<engine::MeshRenderer>()->SharedMaterials()[0]->color;
    }
    engine::Light* TileLight(int k) const {
        return tiles[k]->ChildCount() ? tiles[k]->Child(0)->GetComponent<engine::Light>() : nullptr;
    }
    std::vector<engine::Color> Colors() const {
        std::vector<engine::Color> out;
        for (size_t k = 0; k < tiles.size(); ++k) {
            out.push_back(TileColor(static_cast<int>(k)));
        }
        return out;
    }
    // Runs `routine` to its end; per frame (the start call first), the tiles whose colour changed.
    std::vector<std::vector<int>> Paints(engine::Routine routine, double limit = 20) {
        std::vector<std::vector<int>> frames;
        std::vector<engine::Color> before = Colors();
        auto changed = [&] {
            std::vector<int> now;
            std::vector<engine::Color> after = Colors();
            for (size_t k = 0; k < after.size(); ++k) {
                if (!(after[k] == before[k])) {
                    now.push_back(static_cast<int>(k));
                }
            }
            before = after;
            frames.push_back(now);
        };
        engine::RoutineHandle h = engine::StartRoutine(*floor, std::move(routine));
        changed();
        const double end = world.GetTime().time + limit;
        while (engine::IsRunning(world, h) && world.GetTime().time < end) {
            headless.Step();
            changed();
        }
        EXPECT_FALSE(engine::IsRunning(world, h)) << "the pattern did not end";
        return frames;
    }
};

TEST(FloorLight, SetUpGivesEveryTileAnInactiveLightOfItsColour) {
    Floor f(3, 2, 6, false);
    f.SetUpOnly();
    // 3 per row and 2 rows become 2 per row and 3 rows.
    EXPECT_EQ(f.floor->countX, 2);
    EXPECT_EQ(f.floor->countY, 3);
    ASSERT_EQ(f.floor->lamp.size(), 3u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.floor->lamp[k / 2][k % 2].Get(), f.tiles[k]);
        EXPECT_EQ(f.floor->plate[k / 2][k % 2].Get(),
                  f.tiles[k]->GetComponent<engine::MeshRenderer>());
        ASSERT_EQ(f.tiles[k]->ChildCount(), 1);
        engine::SceneObject* own = f.tiles[k]->Child(0);
        EXPECT_EQ(own->Name(), "Light");
        EXPECT_FALSE(own->ActiveSelf());
        const engine::Transform& t = own->GetTransform();
        EXPECT_EQ(t.localPosition, (engine::Vec3{0, 0, 0.1f}));
        EXPECT_EQ(t.localScale, (engine::Vec3{1, 1, 1}));
        engine::Light* l = f.TileLight(k);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->range, 0.2f);
        EXPECT_EQ(l->color, f.TileColor(k));
    }
    // The first tile's light is the "Light" object itself.
    EXPECT_EQ(f.tiles[0]->Child(0), f.floor->light.Get());
}

TEST(FloorLight, TheFirstFrameStartsWithAllLightsOnInTheirTilesColours) {
    Floor f(2, 2, 4, true);
    f.headless.Step();
    for (int k = 0; k < 4; ++k) {
        engine::Light* l = f.TileLight(k);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->Object().ActiveSelf());
        EXPECT_FLOAT_EQ(l->intensity, f.floor->tmpLight);
        EXPECT_EQ(l->color, f.TileColor(k));
    }
}

struct Grid {
    const char* name;
    int countX, countY;
    std::vector<int> snakePass; // children in snake order
    // The children of each column in sweep order (a column is painted within one frame).
    std::vector<std::vector<int>> firstSweep;  // right to left
    std::vector<std::vector<int>> secondSweep; // left to right
};

class FloorPattern : public ::testing::TestWithParam<Grid> {};

TEST_P(FloorPattern, TheSnakeRunsRowByRowInAlternateDirections) {
    const Grid& g = GetParam();
    Floor f(g.countX, g.countY, static_cast<int>(g.snakePass.size()), false);
    f.SetUpOnly();
    auto frames = f.Paints(f.floor->Snake());
    // One tile every 0.05 s, in snake order, pass after pass, until 3 s have passed.
    std::vector<int> order;
    for (size_t i = 0; i + 1 < frames.size() && order.size() < g.snakePass.size() * 2; ++i) {
        ASSERT_LE(frames[i].size(), 1u);
        if (!frames[i].empty()) {
            order.push_back(frames[i][0]);
        }
    }
    std::vector<int> twoPasses = g.snakePass;
    twoPasses.insert(twoPasses.end(), g.snakePass.begin(), g.snakePass.end());
    if (g.snakePass.size() == 1) {
        // The same colour twice in a row is the one change the watch cannot see.
        EXPECT_GE(order.size(), 2u);
    } else {
        EXPECT_EQ(order, twoPasses);
    }
    const size_t passes = (60 + g.snakePass.size() - 1) / g.snakePass.size();
    size_t painted = 0;
    for (const auto& frame : frames) {
        painted += frame.size();
    }
    EXPECT_EQ(painted, passes * g.snakePass.size());
    // The pattern waits for the last fade: every light ends at about 0.
    for (size_t k = 0; k < g.snakePass.size(); ++k) {
        EXPECT_NEAR(f.TileLight(static_cast<int>(k))->intensity, 0, 1e-4);
        EXPECT_TRUE(f.TileLight(static_cast<int>(k))->Object().ActiveSelf());
    }
}

TEST_P(FloorPattern, TheZigZagSweepsColumnsOneWayThenTheOther) {
    const Grid& g = GetParam();
    Floor f(g.countX, g.countY, static_cast<int>(g.snakePass.size()), false);
    f.SetUpOnly();
    const double start = f.world.GetTime().time;
    auto frames = f.Paints(f.floor->ZigZag());
    const double took = f.world.GetTime().time - start;
    EXPECT_GE(took, 4.0);
    // A sweep: one column per 0.05 s, then 0.1 s more.
    const size_t sweep = g.firstSweep.size() + 2;
    for (size_t c = 0; c < g.firstSweep.size(); ++c) {
        EXPECT_EQ(frames[c], g.firstSweep[c]) << "column " << c;
    }
    // The first sweep that starts at or after 2 s goes the other way.
    const auto second = static_cast<size_t>(std::ceil(2.0 / Dt / sweep)) * sweep;
    for (size_t c = 0; c < g.secondSweep.size(); ++c) {
        EXPECT_EQ(frames[second + c], g.secondSweep[c]) << "column " << c;
    }
    // Within a sweep every tile has the same colour, and every light is on.
    const engine::Color one = f.TileColor(0);
    for (size_t k = 0; k < f.tiles.size(); ++k) {
        EXPECT_EQ(f.TileColor(static_cast<int>(k)), one);
        EXPECT_TRUE(f.TileLight(static_cast<int>(k))->Object().ActiveSelf());
        EXPECT_EQ(f.TileLight(static_cast<int>(k))->color, one);
    }
}

TEST_P(FloorPattern, AllLightsChangesEveryTileFiveTimesASecondForFiveSeconds) {
    const Grid& g = GetParam();
    Floor f(g.countX, g.countY, static_cast<int>(g.snakePass.size()), false);
    f.SetUpOnly();
    auto frames = f.Paints(f.floor->AllLights());
    // 25 rounds of new colours, one every 0.2 s (4 frames); then the lights go off.
    size_t rounds = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].empty()) {
            EXPECT_EQ(i % 4, 0u);
            EXPECT_EQ(frames[i].size(), f.tiles.size());
            ++rounds;
        }
    }
    EXPECT_EQ(rounds, 25u);
    for (size_t k = 0; k < f.tiles.size(); ++k) {
        EXPECT_FALSE(f.TileLight(static_cast<int>(k))->Object().ActiveSelf());
        EXPECT_EQ(f.TileLight(static_cast<int>(k))->color, f.TileColor(static_cast<int>(k)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FloorPattern,
    ::testing::Values(
        // 3 x 2 is read as 2 per row and 3 rows: child k is row k / 2, column k % 2.
        Grid{
            "ThreeByTwo", 3, 2, {1, 0, 2, 3, 5, 4}, {{1, 3, 5}, {0, 2, 4}}, {{0, 2, 4}, {1, 3, 5}}},
        Grid{"OneByOne", 1, 1, {0}, {{0}}, {{0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloorLight, OnTheOneTileGridTheOnlyLightIsTheFirstOne) {
    Floor f(1, 1, 1, true);
    f.headless.Step();
    EXPECT_EQ(f.tiles[0]->Child(0), f.floor->light.Get());
    EXPECT_EQ(f.world.Find("Light"), f.floor->light.Get());
}

TEST(FloorLight, BreathingGoesUpAndDownInTenthSteps) {
    Floor f(1, 1, 1, false);
    f.SetUpOnly();
    engine::Light* l = f.TileLight(0);
    std::vector<float> seen;
    engine::RoutineHandle h = engine::StartRoutine(*f.floor, f.floor->Breathing(f.tiles[0]));
    seen.push_back(l->intensity);
    while (engine::IsRunning(f.world, h)) {
        f.headless.Step();
        seen.push_back(l->intensity);
    }
    // Up to full intensity in ten steps of 0.1 every 0.05 s, then down again to about 0.
    ASSERT_GE(seen.size(), 20u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(seen[i], 0.1f * static_cast<float>(i + 1), 1e-5) << i;
    }
    for (size_t i = 10; i < 20; ++i) {
        EXPECT_NEAR(seen[i], 0.1f * static_cast<float>(19 - i), 1e-5) << i;
    }
    for (float v : seen) {
        EXPECT_GE(v, 0.0f);
    }
    EXPECT_LT(seen.back(), 1e-5);
    // The next switch gives the light its full intensity back.
    f.floor->TurnLampsOff();
    EXPECT_FLOAT_EQ(l->intensity, f.floor->tmpLight);
}

TEST(FloorLight, ATileWithAChildOfItsOwnStillHasItsLightFirst) {
    Floor f(2, 1, 2, false);
    engine::SceneObject* decal = f.world.CreateObject("Decal", f.tiles[1]);
    f.SetUpOnly();
    EXPECT_EQ(f.tiles[1]->Child(0)->Name(), "Light");
    EXPECT_EQ(f.tiles[1]->Child(1), decal);
    f.floor->TurnLampsOn();
    EXPECT_TRUE(f.TileLight(1)->Object().ActiveSelf());
}

TEST(FloorLight, AFloorWithTooFewTilesDoesNotStart) {
    Floor f(3, 3, 8, true);
    f.headless.Step();
    EXPECT_EQ(f.world.FindIncludingInactive("Light"), nullptr);
    for (engine::SceneObject* tile : f.tiles) {
        EXPECT_EQ(tile->ChildCount(), 0);
    }
    EXPECT_TRUE(pbtest::AnyLineHolds(f.headless.log, "the floor does not start"));
}

} // namespace
