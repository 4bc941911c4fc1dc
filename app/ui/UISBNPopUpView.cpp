/*
 * Shows a window that slides in on load and can leave in two ways. Closing normally runs
 * CloseDelayed, which plays the window out and raises the hide event after a wait. The web link
 * skips that routine and hides the pop-up directly before it calls the parent gate.
 */
#include "app/ui/UISBNPopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

using V = UISBNPopUpView;
using Anim = AnimanionImageRectUIModel;

} // namespace

void ui::RegisterUISBNPopUpView() {
    engine::TypeRegistry::Register<V>("UISBNPopUpView")
        .Field("closeButton", &V::closeButton)
        .Field("www", &V::www)
        .Field("windows", &V::windows)
        .Method("OnBack", &V::OnBack)
        .Method("OnWww", &V::OnWww);
}

void V::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("UISBNPopUpView");
    }
    // The closing routine is handed over at load with its delay already bound; EndClosing in
    // RemoveView is the counterpart.
    PrepareClosing(CloseDelayed(CloseDelay));
    AnimateOpening();
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    SFXManager::PlaySFX("settings_window_appear");
    AddListenerToButton(www.Get(), [this] { OnWww(); });
}

void V::RemoveView() {
    EndClosing();
}

void V::OnWww() {
    SFXManager::PlaySFX("button_sound");
    dispatcher->Dispatch(EventGlobal::E_UICanvaISBNsPopUpHide);
    // The payload is itself an event key, which tells the gate what to raise on success, so this
    // view needs no listener for the outcome.
    dispatcher->Dispatch(EventGlobal::E_ShowParentGateView, EventGlobal::E_OpenISBNwww);
}

engine::Routine V::CloseDelayed(double delay) {
    AnimateClosing();
    // The wait equals the 0.5 s given in AnimateClosing. If that animation is made longer,
    // CloseDelay must grow with it, or the window is hidden in mid-movement.
    co_await engine::WaitForSeconds(delay);
    dispatcher->Dispatch(EventGlobal::E_UICanvaISBNsPopUpHide);
}

void V::AnimateOpening() {
    RequestAnimation(*dispatcher, windows.Get(), Anim::AnimationType::DownToCenter, 0.5f,
                     engine::Ease::Linear, Anim::ActionType::Show);
}

void V::AnimateClosing() {
    RequestAnimation(*dispatcher, windows.Get(), Anim::AnimationType::UpToCenter, 0.5f,
                     engine::Ease::InOutSine, Anim::ActionType::Hide);
}

} // namespace app
