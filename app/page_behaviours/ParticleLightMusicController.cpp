/*
 * Runs a light show on the child objects, with workState choosing one of two programmes at Start.
 * Programme 0 alternates between blinking all lamps and a running light; programme 1 alternates
 * between short blinks and a chase of every third lamp. In both, a step switches lamps and starts
 * a routine that waits, updates the state and calls the next step, so the show keeps itself going
 * through the shared counters and OnOffLights.
 */
#include "app/page_behaviours/ParticleLightMusicController.hpp"

#include "app/core/Log.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterParticleLightMusicController() {
    using C = ParticleLightMusicController;
    engine::TypeRegistry::Register<C>("ParticleLightMusicController")
        .Field("workState", &C::workState)
        .Field("TimeClip", &C::TimeClip)
        .Field("speed", &C::speed)
        .Field("TimeToOffLights", &C::TimeToOffLights)
        .Field("Count", &C::Count)
        .Field("OnOffLights", &C::OnOffLights)
        .Field("clipLight", &C::clipLight);
}

void ParticleLightMusicController::Start() {
    // Only direct children become lamps, and their order is the order of the running light.
    for (engine::SceneObject* child : Object().Children()) {
        lamps.emplace_back(child);
    }
    if (lamps.empty()) {
        Log::Warning("ParticleLightMusicController " + Object().Name() +
                     ": no lamps, the show does not start");
        return;
    }
    if (workState == 0) {
        // NOTE: with Count 0 the running light and the blinking would call each other for ever.
        if (Count < 1) {
            Log::Warning("ParticleLightMusicController " + Object().Name() + ": Count " +
                         std::to_string(Count) + " below 1, the show does not start");
            return;
        }
        TurnOnOffLights();
    }
    if (workState == 1) {
        SecondWorkState();
    }
    _count = Count;
}

void ParticleLightMusicController::SetLamp(int index, bool active) {
    // `index` must be below LampCount(). A lamp whose object is gone keeps its index, so the
    // running light still spends a step on it.
    if (engine::SceneObject* lamp = lamps[static_cast<size_t>(index)].Get()) {
        lamp->SetActive(active);
    }
}

void ParticleLightMusicController::SetAll(bool active) {
    for (int i = 0; i < LampCount(); ++i) {
        SetLamp(i, active);
    }
}

// --- programme 0 ---

void ParticleLightMusicController::TurnOnOffLights() {
    // Count is a countdown shared by the blinking and the running light. Each blink lowers it; at
    // 0 it is refilled from _count, the lit run starts, and the dark run follows TimeToOffLights
    // later.
    if (Count == 0) {
        Count = _count;
        TurnOnLamp();
        engine::StartRoutine(*this, WaitToStartOffLamps());
        return;
    }
    SetAll(OnOffLights);
    engine::StartRoutine(*this, Waite());
    Count -= 1;
}

void ParticleLightMusicController::TurnOnLamp() {
    if (number < LampCount()) {
        SetLamp(number, true);
        engine::StartRoutine(*this, WaiteNextLamp());
        return;
    }
    // A pass over the lamps is complete. At 0 the blinking takes over again; otherwise another
    // pass starts from lamp 0.
    if (Count == 0) {
        Count = _count;
        TurnOnOffLights();
        return;
    }
    number = 0;
    SetLamp(0, true);
    engine::StartRoutine(*this, WaiteNextLamp());
    Count -= 1;
}

void ParticleLightMusicController::TurnOffLamp() {
    if (numberOff < LampCount()) {
        SetLamp(numberOff, false);
        engine::StartRoutine(*this, WaiteNextLampOff());
        return;
    }
    // The dark run stops only if Count is 0 just as it finishes a pass.
    if (Count == 0) {
        return;
    }
    numberOff = 0;
    SetLamp(0, false);
    engine::StartRoutine(*this, WaiteNextLampOff());
}

engine::Routine ParticleLightMusicController::Waite() {
    co_await engine::WaitForSeconds(TimeClip);
    OnOffLights = !OnOffLights;
    TurnOnOffLights();
}

engine::Routine ParticleLightMusicController::WaitToStartOffLamps() {
    co_await engine::WaitForSeconds(TimeToOffLights);
    TurnOffLamp();
}

engine::Routine ParticleLightMusicController::WaiteNextLamp() {
    co_await engine::WaitForSeconds(speed);
    number += 1;
    TurnOnLamp();
}

engine::Routine ParticleLightMusicController::WaiteNextLampOff() {
    co_await engine::WaitForSeconds(speed);
    numberOff += 1;
    TurnOffLamp();
}

// --- programme 1 ---

void ParticleLightMusicController::SecondWorkState() {
    if (clipLight) {
        // Four blink steps, then a fifth call puts all lamps out and hands over to the chase.
        if (clipCount < 4) {
            SetAll(!OnOffLights);
            clipCount += 1;
            engine::StartRoutine(*this, WaitToChangeState());
            return;
        }
        SetAll(false);
        clipCount = 0;
        clipLight = false;
        OnOffLights = true;
    } else {
        LampID = 0;
        // Picks every third lamp from `step` on: for step 1, LampID runs 0, 1, 2, 3, 1, 2, 3, 1,
        // so lamps 1, 4 and 7 are switched.
        for (int i = 0; i < LampCount(); ++i) {
            if (LampID == step) {
                SetLamp(i, !OnOffLights);
            }
            LampID = LampID == step + 2 ? step : LampID + 1;
        }
        // Counting from 0 to 14 gives the chase 15 calls before the blinking returns.
        if (count == 14) {
            count = 0;
            clipLight = true;
            OnOffLights = true;
        } else {
            count += 1;
        }
    }
    engine::StartRoutine(*this, WaitToNextStep());
}

// NOTE: the wait is chosen before the caller flips OnOffLights; the rhythm depends on it.
engine::Routine ParticleLightMusicController::WaitToNextStep() {
    if (OnOffLights) {
        co_await engine::NextFrame();
    } else {
        co_await engine::WaitForSeconds(TimeClip);
    }
    SecondWorkState();
    // Read after SecondWorkState, which may itself set OnOffLights. The chase lights its lamps
    // while the flag is false and puts them out while it is true, so `step` moves on only after
    // the true half.
    const bool was = OnOffLights;
    OnOffLights = !OnOffLights;
    if (was) {
        step = (step + 1) % 3;
    }
}

engine::Routine ParticleLightMusicController::WaitToChangeState() {
    co_await engine::WaitForSeconds(OnOffLights ? 0.1 : 0.2);
    // The flip comes last here too, so the step and the wait it starts still use the old value.
    SecondWorkState();
    OnOffLights = !OnOffLights;
}

} // namespace app
