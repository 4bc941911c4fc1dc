/*
 * Gives commands their shared services before they run and offers them a camera lookup.
 * InjectCommand fills the base fields from the injector and then hands over to the command's own
 * Inject, so it must come before any code that uses world or dispatcher.
 */
#include "app/core/BaseCommand.hpp"

#include "app/core/IEventTracking.hpp"
#include "app/core/IExecutor.hpp"
#include "app/core/ILocalization.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void BaseCommand::InjectCommand(InjectionBinder* injector, const EventRecord& record) {
    // The event is stored even when there is no injector; the service fields are then left as they
    // were.
    eventData = record;
    if (!injector) {
        return;
    }
    mediationBinder = injector->Get<MediationBinder>();
    texts = injector->Get<ILocalization>();
    eventTracking = injector->Get<IEventTracking>();
    dispatcher = injector->Get<EventDispatcher>();
    Executer = injector->Get<IExecutor>();
    world = injector->GetWorld();
    // This comes last so that an Inject override can already use the base fields.
    Inject(*injector);
}

engine::SceneObject* BaseCommand::getCamera() const {
    engine::SceneObject* first = nullptr;
    if (world) {
        // NOTE: cameras are found by their registered type name, so this layer needs nothing
        // of the renderer; the main camera is the one tagged "MainCamera".
        for (engine::Component* c : world->FindComponents<engine::Component>()) {
            // The comparison is by exact name, so a component registered under another name is not
            // taken for a camera.
            if (!c->Type() || c->Type()->name != "Camera") {
                continue;
            }
            if (c->Object().CompareTag("MainCamera")) {
                return &c->Object();
            }
            // The first untagged camera is only a fallback: the search goes on, and a tagged one
            // found later wins.
            if (!first) {
                first = &c->Object();
            }
        }
    }
    // Reached with null when there is no world or no camera in it; callers must check the result.
    if (!first) {
        Log::Error("CameraObject = null");
    }
    return first;
}

} // namespace app
