/*
 * Forwards the signals of the ImageTargetController on the same object to the application's event
 * bus. Start looks the controller up and connects both handlers; from then on each signal writes a
 * log line and dispatches an event carrying the target reference.
 */
#include "app/ar/StrangeIOCEasyARImageTargetBehaviour.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/MainContextView.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ar::RegisterStrangeIOCEasyARImageTargetBehaviour() {
    engine::TypeRegistry::Register<StrangeIOCEasyARImageTargetBehaviour>(
        "StrangeIOCEasyARImageTargetBehaviour")
        .Method("OnTrackingFound", &StrangeIOCEasyARImageTargetBehaviour::OnTrackingFound)
        .Method("OnTrackingLost", &StrangeIOCEasyARImageTargetBehaviour::OnTrackingLost);
}

void StrangeIOCEasyARImageTargetBehaviour::Start() {
    target = GetComponent<ImageTargetController>();
    ImageTargetController* controller = target.Get();
    // Without a controller on the object nothing is connected, and the relay stays idle.
    if (!controller) {
        return;
    }
    // NOTE: owned by this relay, so a relay removed from its target no longer reports it.
    controller->onFound.ConnectOwned<&StrangeIOCEasyARImageTargetBehaviour::OnTrackingFound>(this);
    controller->onLost.ConnectOwned<&StrangeIOCEasyARImageTargetBehaviour::OnTrackingLost>(this);
    // A page found before this Start ran has already raised its signal with nobody connected here,
    // so the found event is sent now to make up for it.
    if (controller->IsTracked()) {
        OnTrackingFound();
    }
}

// The reference is checked again on each call: with no target the name in the log is empty and the
// event still goes out, so listeners must cope with an empty reference.
void StrangeIOCEasyARImageTargetBehaviour::OnTrackingFound() {
    ImageTargetController* controller = target.Get();
    std::string name = controller ? controller->TargetName() : std::string();
    engine::PlatformLog::Info("Trackable " + name + " Found");
    MainContextView::DispatchStrangeEvent(EventGlobal::E_EasyARImageTargetFound, Payload(target));
}

void StrangeIOCEasyARImageTargetBehaviour::OnTrackingLost() {
    ImageTargetController* controller = target.Get();
    std::string name = controller ? controller->TargetName() : std::string();
    engine::PlatformLog::Info("Trackable " + name + " lost");
    MainContextView::DispatchStrangeEvent(EventGlobal::E_EasyARImageTargetLost, Payload(target));
}

} // namespace app
