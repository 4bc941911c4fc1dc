/*
 * Counts down in a text: OnEnable sets timerCount to 3, Update lowers it as time passes, and once
 * it has reached 0 Update keeps obj switched off.
 */
#include "app/page_behaviours/TimerKaraoke.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <charconv>

namespace app {

void page_behaviours::RegisterTimerKaraoke() {
    engine::TypeRegistry::Register<TimerKaraoke>("TimerKaraoke")
        .Field("counter", &TimerKaraoke::counter)
        .Field("obj", &TimerKaraoke::obj);
}

float TimerKaraoke::Now() const {
    return static_cast<float>(GetWorld().GetTime().time);
}

void TimerKaraoke::Show() {
    // An int needs at most 11 characters, so the conversion cannot fail and its error code is
    // dropped.
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), timerCount);
    (void)ec;
    const std::string_view shown(digits, static_cast<size_t>(end - digits));
    // Show runs in every frame of the countdown; the comparison avoids assigning an unchanged
    // text.
    if (counter->text != shown) {
        counter->text.assign(shown);
    }
}

void TimerKaraoke::OnEnable() {
    if (!counter || !obj) {
        return;
    }
    timerCount = 3;
    Show();
    obj->SetActive(true);
    EnableTime = Now();
}

void TimerKaraoke::Update() {
    if (timerCount <= 0) {
        if (engine::SceneObject* shown = obj.Get()) {
            shown->SetActive(false);
        }
        return;
    }
    if (!counter || !obj) {
        return;
    }
    // Measured from the previous change, so a digit stays for slightly more than a second.
    if (Now() - EnableTime > 1.0f) {
        EnableTime = Now();
        --timerCount;
    }
    Show();
    obj->SetActive(true);
}

} // namespace app
