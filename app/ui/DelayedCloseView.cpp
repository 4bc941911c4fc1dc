/*
 * Holds a screen's closing routine and lets it start once: PrepareClosing stores it and subscribes
 * to the back key, OnBack starts it, and EndClosing stops it and unsubscribes.
 */
#include "app/ui/DelayedCloseView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/Log.hpp"
#include "app/sound/SFXManager.hpp"

namespace app {

void DelayedCloseView::OnBack() {
    // Further presses end here, so they neither repeat the sound nor restart the routine.
    if (_closeDelayed.Started()) {
        return;
    }
    SFXManager::PlaySFX("exit_button");
    (void)_closeDelayed.Start(Executer);
    Log::Write("Click to TestWarning ");
}

void DelayedCloseView::onAppBackButton() {
    if (!ScreenAbove(*this)) {
        OnBack();
    }
}

void DelayedCloseView::PrepareClosing(engine::Routine closing) {
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &DelayedCloseView::onAppBackButton);
    _closeDelayed.Make(std::move(closing));
}

void DelayedCloseView::EndClosing() {
    // The result of Stop decides the removal, which pairs it with the listener added in
    // PrepareClosing.
    if (_closeDelayed.Stop(Executer)) {
        dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this,
                                   &DelayedCloseView::onAppBackButton);
    }
}

} // namespace app
