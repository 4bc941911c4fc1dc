/*
 * Runs a light show over a grid of child tiles. Start checks the grid, makes the first light and
 * notes its intensity; InitPlanesLamps then fills the two tables and gives the tiles their lights,
 * which must happen before the routine starts. FloorCicle awaits the patterns in turn, and they
 * reach the tiles by row and column through those tables. tmpLight is the full intensity that
 * SetLamps restores and Breathing climbs to.
 */
#include "app/page_behaviours/FloorLight.hpp"

#include "app/core/Log.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/render/Light.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <utility>

namespace app {

void page_behaviours::RegisterFloorLight() {
    engine::TypeRegistry::Register<FloorLight>("FloorLight")
        .Field("countX", &FloorLight::countX)
        .Field("countY", &FloorLight::countY);
}

void FloorLight::Start() {
    plate.clear();
    lamp.clear();
    // Children beyond this number are left alone: a 3 by 5 floor uses the first 15.
    const int tiles = countX * countY;
    // NOTE: an empty grid, or one with fewer tiles than its counts, would be read past its end.
    if (countX < 1 || countY < 1 || Object().ChildCount() < tiles) {
        Log::Warning("FloorLight " + Object().Name() + ": " + std::to_string(countX) + " x " +
                     std::to_string(countY) + " tiles on " + std::to_string(Object().ChildCount()) +
                     " children, the floor does not start");
        return;
    }
    engine::SceneObject* first = GetWorld().CreateObject("Light");
    tmpLight = first->AddComponent<engine::Light>()->intensity;
    light = first;
    InitPlanesLamps();
    engine::StartRoutine(*this, FloorCicle());
}

namespace {

// A new light object made from `source` as a copy of it would be: same light, same active state.
engine::SceneObject* CopyLight(engine::World& world, engine::SceneObject& source) {
    // Only the name, the active state and the listed light fields are carried over; other
    // components and children of the source are not.
    engine::SceneObject* copy = world.CreateObject(source.Name());
    copy->SetActive(source.ActiveSelf());
    if (const auto* from = source.GetComponent<engine::Light>()) {
        auto* to = copy->AddComponent<engine::Light>();
        to->type = from->type;
        to->color = from->color;
        to->intensity = from->intensity;
        to->range = from->range;
        to->spotAngle = from->spotAngle;
        to->cookie = from->cookie;
        to->cookieSize = from->cookieSize;
        to->glow = from->glow;
        to->cullingMask = from->cullingMask;
    }
    return copy;
}

} // namespace

void FloorLight::InitPlanesLamps() {
    // Makes rows the short side by changing the fields themselves, so the patterns see the swapped
    // counts. A 5 by 3 floor becomes countX 3 and countY 5, and child 7 lands in row 2, column 1.
    // The product, and so the check in Start, is unaffected.
    if (countY < countX) {
        std::swap(countX, countY);
    }
    engine::SceneObject* first = light.Get();
    for (int i = 0; i < countY; ++i) {
        lamp.emplace_back();
        plate.emplace_back();
        for (int j = 0; j < countX; ++j) {
            engine::SceneObject* tile = Object().Child(countX * i + j);
            lamp[i].emplace_back(tile);
            auto* renderer = tile->GetComponent<engine::MeshRenderer>();
            plate[i].emplace_back(renderer);
            engine::SceneObject* own = (i == 0 && j == 0) ? first : CopyLight(GetWorld(), *first);
            own->SetParent(tile, false);
            // The patterns find a tile's light as its first child.
            own->SetAsFirstSibling();
            engine::Transform& t = own->GetTransform();
            t.localPosition = {0, 0, 0.1f};
            t.localScale = {1, 1, 1};
            t.localRotation = engine::Quat::Identity();
            if (auto* l = own->GetComponent<engine::Light>()) {
                // A light starts in its tile's material colour, or white when the tile has no
                // renderer.
                l->color = renderer ? renderer->GetMaterial().color : engine::Color::White();
                if (i == 0 && j == 0) {
                    // Every later copy is made from this one: all start inactive at range 0.2.
                    l->range = 0.2f;
                    own->SetActive(false);
                }
            }
        }
    }
}

engine::Light* FloorLight::TileLight(engine::SceneObject* tile) {
    if (!tile || tile->ChildCount() == 0) {
        return nullptr;
    }
    return tile->Child(0)->GetComponent<engine::Light>();
}

// Intensity is reset when switching off too. Breathing leaves lamps at 0, and ZigZag only
// activates them, so without this they would stay dark there.
void FloorLight::SetLamps(bool active) {
    for (const auto& row : lamp) {
        for (const auto& tile : row) {
            if (engine::Light* l = TileLight(tile.Get())) {
                l->Object().SetActive(active);
                l->intensity = tmpLight;
            }
        }
    }
}

engine::Color FloorLight::RandomColor() {
    engine::Random& random = GetWorld().GetRandom();
    const float r = random.Value();
    const float g = random.Value();
    const float b = random.Value();
    return {r, g, b, 1};
}

double FloorLight::Now() const {
    return GetWorld().GetTime().time;
}

bool FloorLight::Paint(int row, int column, engine::Color color, bool activateLight) {
    engine::MeshRenderer* renderer = plate[row][column].Get();
    engine::SceneObject* tile = lamp[row][column].Get();
    if (!renderer || !tile) {
        return false;
    }
    // The material is coloured even when the tile has no light.
    renderer->GetMaterial().color = color;
    if (engine::Light* l = TileLight(tile)) {
        l->color = color;
        if (activateLight) {
            l->Object().SetActive(true);
        }
    }
    return true;
}

// Each pattern finishes before the next begins. AllLights ends with the lamps off, so Snake lights
// tiles as it reaches them; the lamps are switched off again before ZigZag, whose lamps stay on
// into the next round.
engine::Routine FloorLight::FloorCicle() {
    for (;;) {
        TurnLampsOn();
        co_await AllLights();
        co_await Snake();
        TurnLampsOff();
        co_await ZigZag();
    }
}

// Recolours the floor every 0.2 s for 5 s, about 25 times. Lamps are already on, so Paint need not
// activate them.
engine::Routine FloorLight::AllLights() {
    TurnLampsOn();
    const double end = Now() + 5;
    while (Now() < end) {
        for (int i = 0; i < countY; ++i) {
            for (int j = 0; j < countX; ++j) {
                if (plate[i][j]) {
                    Paint(i, j, RandomColor(), false);
                }
            }
        }
        co_await engine::WaitForSeconds(0.2);
    }
    TurnLampsOff();
}

// The time is tested only after a full pass, so the snake does not stop midway. With 15 painted
// tiles at 0.05 s a pass takes about 0.75 s, giving about four passes.
engine::Routine FloorLight::Snake() {
    const double end = Now() + 3;
    engine::RoutineHandle last;
    do {
        bool waited = false;
        for (int i = 0; i < countY; ++i) {
            for (int k = 0; k < countX; ++k) {
                // Even rows run right to left and odd rows left to right, so the path stays
                // connected: with countX 3, row 0 visits 2, 1, 0 and row 1 visits 0, 1, 2.
                const int j = i % 2 == 0 ? countX - 1 - k : k;
                if (!plate[i][j] || !lamp[i][j]) {
                    continue;
                }
                Paint(i, j, RandomColor(), true);
                // Started but not awaited, so earlier tiles go on glowing behind the head as a
                // trail.
                last = engine::StartRoutine(*this, Breathing(lamp[i][j]));
                co_await engine::WaitForSeconds(0.05);
                waited = true;
            }
        }
        // NOTE: a grid without a single renderer would otherwise loop within one frame.
        if (!waited) {
            co_await engine::NextFrame();
        }
    } while (Now() < end);
    // Waiting for the newest glow lets the tail fade before the caller switches the lamps off. The
    // handle is invalid if no tile was painted.
    if (last.Valid()) {
        co_await engine::WaitFor(last);
    }
}

// Two phases of 2 s sweep columns in opposite directions. Time is checked between sweeps, so a
// started sweep always completes; with countX 3 it takes about 3 * 0.05 + 0.1 = 0.25 s, or eight
// sweeps a phase.
engine::Routine FloorLight::ZigZag() {
    const double end = Now() + 4;
    while (Now() < end) {
        double phaseEnd = Now() + 2;
        for (int pass = 0; pass < 2; ++pass) {
            const bool leftward = pass == 0;
            while (Now() < phaseEnd) {
                const engine::Color color = RandomColor();
                for (int c = 0; c < countX; ++c) {
                    const int column = leftward ? countX - 1 - c : c;
                    for (int r = 0; r < countY; ++r) {
                        Paint(leftward ? r : countY - 1 - r, column, color, true);
                    }
                    co_await engine::WaitForSeconds(0.05);
                }
                co_await engine::WaitForSeconds(0.1);
            }
            // Counted from the planned end, not from now, so an overrun shortens the second phase
            // instead of lengthening the whole pattern.
            phaseEnd += 2;
        }
    }
}

// Raises one light from 0 to tmpLight and back by 0.1 every 0.05 s, about one second in all for an
// intensity of 1. The tile reference is taken by value because the routine runs on after Snake has
// moved to other tiles.
engine::Routine FloorLight::Breathing(engine::Ref<engine::SceneObject> outerLight) {
    engine::Light* found = TileLight(outerLight.Get());
    if (!found) {
        co_return;
    }
    engine::Ref<engine::Light> l(found);
    float intensity = 0;
    l->intensity = intensity;
    while (intensity < tmpLight) {
        intensity += 0.1f;
        l->intensity = intensity;
        co_await engine::WaitForSeconds(0.05);
        // The light may be destroyed during the wait, so it is checked before each further use.
        if (!l) {
            co_return;
        }
    }
    while (intensity > 0) {
        intensity -= 0.1f;
        // NOTE: the last step can pass below 0; a light never shines negative.
        l->intensity = std::max(intensity, 0.0f);
        co_await engine::WaitForSeconds(0.05);
        if (!l) {
            co_return;
        }
    }
}

} // namespace app
