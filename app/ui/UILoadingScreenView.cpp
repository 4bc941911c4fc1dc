/*
 * Runs the start-up handover as a chain of events. LoadView resets the bar and text and asks for
 * the notice, the notice's hide event makes the screen ask for its own removal, and RemoveView
 * raises the start menu event.
 */
#include "app/ui/UILoadingScreenView.hpp"

#include "app/core/IEventTracking.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ui::RegisterUILoadingScreenView() {
    engine::TypeRegistry::Register<UILoadingScreenView>("UILoadingScreenView")
        .Field("loading_bar", &UILoadingScreenView::loading_bar)
        .Field("textloading", &UILoadingScreenView::textloading);
}

void UILoadingScreenView::LoadView() {
    if (engine::Text* text = textloading.Get()) {
        text->SetText("");
    }
    if (eventTracking) {
        eventTracking->LogEvent("LoadingScreen");
    }
    if (engine::Slider* bar = loading_bar.Get()) {
        bar->SetValue(0);
    }
    SFXManager::PlayBGM("main_loop");
    // Registered before the notice is requested, so that a hide event raised during that dispatch
    // still finds its listener.
    dispatcher->AddListener(EventGlobal::E_DesignedForFamiliesHide, this,
                            &UILoadingScreenView::OnDesignedForFamiliesShow);
    dispatcher->Dispatch(EventGlobal::E_DesignedForFamiliesShow);
}

void UILoadingScreenView::RemoveView() {
    // Takes the same event, object and method as the registration in LoadView, so the dispatcher
    // keeps no listener on a removed view.
    dispatcher->RemoveListener(EventGlobal::E_DesignedForFamiliesHide, this,
                               &UILoadingScreenView::OnDesignedForFamiliesShow);
    // NOTE: a world being torn down does not open the camera view.
    if (!GetWorld().ShuttingDown()) {
        dispatcher->Dispatch(EventGlobal::E_UIStartMenuShow);
    }
}

void UILoadingScreenView::OnDesignedForFamiliesShow(const EventRecord& eventData) {
    (void)eventData;
    dispatcher->Dispatch(EventGlobal::E_UICanvasLoadingScreenHide);
}

} // namespace app
