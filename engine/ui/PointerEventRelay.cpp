/*
 * Turns pointer events into calls of operations looked up by name, so the wiring can live in
 * registered string fields. The header's handlers each pass their own string to Relay, which picks
 * an object and tries its components in order.
 */
#include "engine/ui/PointerEventRelay.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterPointerEventRelay() {
    TypeRegistry::Register<PointerEventRelay>("PointerEventRelay")
        .Field("target", &PointerEventRelay::target)
        .Field("pointerDown", &PointerEventRelay::pointerDown)
        .Field("pointerUp", &PointerEventRelay::pointerUp)
        .Field("pointerClick", &PointerEventRelay::pointerClick);
}

void PointerEventRelay::Relay(const std::string& operation) {
    if (operation.empty() || !IsActiveAndEnabled()) {
        return;
    }
    // A target that was set but no longer resolves gives null here; only one never set falls back
    // to the own object.
    SceneObject* to = target.Raw() ? target.Get() : &Object();
    if (!to) {
        return; // the target is gone
    }
    // NOTE: by index: the operation may add or remove components of the target.
    for (size_t i = 0; i < to->Components().size(); ++i) {
        Component* c = to->Components()[i].get();
        if (!c->Destroyed() && CallMethod(*c, operation)) {
            return;
        }
    }
    PlatformLog::Warn("PointerEventRelay: no operation " + operation + " on " + to->Name());
}

} // namespace engine
