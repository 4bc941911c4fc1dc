/*
 * Asks whether to leave the application and turns each button into its answer. LoadView logs the
 * visit, wires the buttons and requests the panel's opening move. Both answers end in the same
 * hide event, so the view never removes itself directly.
 */
#include "app/ui/UICanvasAndroidExitPopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/platform/Application.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

using V = UICanvasAndroidExitPopUpView;
using Anim = AnimanionImageRectUIModel;

} // namespace

void ui::RegisterUICanvasAndroidExitPopUpView() {
    engine::TypeRegistry::Register<V>("UICanvasAndroidExitPopUpView")
        .Field("Exit", &V::Exit)
        .Field("back", &V::back)
        .Field("panel", &V::panel)
        .Method("OnExit", &V::OnExit)
        .Method("OnStay", &V::OnStay);
}

void V::LoadView() {
    // Tracking is optional here, whereas the dispatcher is used unchecked and must be set before
    // the view loads.
    if (eventTracking) {
        eventTracking->LogEvent("AndroidExitPopUp");
    }
    SFXManager::PlaySFX("window_appear");
    AddListenerToButton(Exit.Get(), [this] { OnExit(); });
    AddListenerToButton(back.Get(), [this] { OnStay(); });
    AnimateOpening();
}

// Asks the application to quit first and then raises the same hide event as OnStay, so the pop-up
// is taken away by one route whichever button was pressed.
void V::OnExit() {
    SFXManager::PlaySFX("button_sound");
    GetWorld().GetService<engine::Application>().Quit();
    dispatcher->Dispatch(EventGlobal::E_UICanvasAndroidExitPopUpHide);
}

void V::OnStay() {
    SFXManager::PlaySFX("button_sound");
    dispatcher->Dispatch(EventGlobal::E_UICanvasAndroidExitPopUpHide);
}

void V::AnimateOpening() {
    RequestAnimation(*dispatcher, panel.Get(), Anim::AnimationType::DownToCenter, 0.3f,
                     engine::Ease::OutSine, Anim::ActionType::Show);
}

} // namespace app
