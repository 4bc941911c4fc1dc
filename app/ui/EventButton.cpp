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
        .Field("eventName", &EventButton::eventName)
        .Field("sound", &EventButton::sound)
        .Method("OnClick", &EventButton::OnClick);
}

void EventButton::Awake() {
    event_ = EventGlobalFromName(eventName);
    if (!event_) {
        Log::Error("EventButton " + Object().Name() + ": no event named " + eventName);
        return;
    }
    if (auto* button = GetComponent<engine::Button>()) {
        button->onClick.ConnectOwned(*this, [this] { OnClick(); });
    } else {
        Log::Error("EventButton " + Object().Name() + ": no button");
    }
}

void EventButton::OnClick() {
    if (!event_) {
        return;
    }
    if (!sound.empty()) {
        SFXManager::PlaySFX(sound);
    }
    MainContextView::DispatchStrangeEvent(*event_);
}

} // namespace app
