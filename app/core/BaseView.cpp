/*
 * Asks the context's mediation binder to mediate the view on its first frame if it is not
 * registered by then, and gives a button or toggle a single handler.
 */
#include "app/core/BaseView.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MediationBinder.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

namespace app {

void BaseView::Start() {
    if (!registeredWithContext_) {
        if (MediationBinder* binder = MainContextView::GetMediationBinder()) {
            binder->Mediate(*this);
        }
    }
    OnViewStart();
}

void BaseView::AddListenerToButton(engine::Button* button, std::function<void()> call) {
    if (!button) {
        return;
    }
    // Clearing first keeps a repeated LoadView from stacking handlers, but it also drops listeners
    // connected by other code.
    button->onClick.DisconnectAll();
    button->onClick.ConnectOwned(*this, std::move(call));
}

void BaseView::AddListenerToToggle(engine::Toggle* button, std::function<void(bool)> call) {
    if (!button) {
        Log::Error("Button - NULL");
        return;
    }
    button->onValueChanged.DisconnectAll();
    button->onValueChanged.ConnectOwned(*this, std::move(call));
}

} // namespace app
