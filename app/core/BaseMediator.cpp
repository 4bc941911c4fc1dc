/*
 * Runs a mediator's registration and removal from the component's enable and disable hooks, with
 * wasUnregistered making a re-enable register again only after a removal. Enable and Disable are a
 * separate pair working through wasHidden: Enable does nothing unless Disable came first.
 */
#include "app/core/BaseMediator.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/Log.hpp"

namespace app {

void BaseMediator::onAppBackButton() {
    Log::Write("Escape Key EVENT DISABLE", {"b", "size=14", "color=red"});
}

void BaseMediator::Enable() {
    if (wasHidden) {
        OnEnabled();
        wasHidden = false;
    }
}

void BaseMediator::Disable() {
    wasHidden = true;
    OnSleep();
}

void BaseMediator::OnEnable() {
    if (wasUnregistered) {
        // Cleared here because an override of OnRegister need not call the base.
        wasUnregistered = false;
        OnRegister();
    }
    if (dispatcher) {
        dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &BaseMediator::onAppBackButton);
    }
}

void BaseMediator::OnDisable() {
    if (!wasUnregistered) {
        wasUnregistered = true;
        OnRemove();
    }
    if (dispatcher) {
        dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this,
                                   &BaseMediator::onAppBackButton);
    }
}

} // namespace app
