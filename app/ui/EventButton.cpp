/*
 * Turns a button click into application events: Start translates the configured names once and
 * connects the click, and Raise plays the sound and dispatches the events in their listed order.
 */
#include "app/ui/EventButton.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"

namespace app {

void ui::RegisterEventButton() {
    engine::TypeRegistry::Register<EventButton>("EventButton")
        .Field("events", &EventButton::events)
        .Field("sound", &EventButton::sound)
        .Method("Raise", &EventButton::Raise);
}

void EventButton::Start() {
    // Emptied first so that a repeated Start doesn't list the events twice.
    parsed_.clear();
    for (const std::string& name : events) {
        if (std::optional<EventGlobal> e = EventGlobalFromName(name)) {
            parsed_.push_back(*e);
        } else {
            // An unknown name is dropped here, and the remaining events still fire.
            Log::Error("EventButton " + Object().Name() + ": no event named " + name);
        }
    }
    if (auto* button = Object().GetComponent<engine::Button>()) {
        button->onClick.ConnectOwned(*this, [this] { Raise(); });
    } else {
        Log::Error("EventButton " + Object().Name() + ": no button");
    }
}

void EventButton::Raise() {
    // An empty `sound` means a silent button; the events go out either way.
    if (!sound.empty()) {
        SFXManager::PlaySFX(sound);
    }
    for (EventGlobal e : parsed_) {
        MainContextView::DispatchStrangeEvent(e);
    }
}

} // namespace app
