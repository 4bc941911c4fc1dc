/*
 * Runs a pop-up with three ways out, two buttons and the back key, which each play a sound and
 * then meet in Close. LoadView subscribes to the back key on the dispatcher and RemoveView ends
 * that subscription, so the two have to stay paired. Close does not take the screen down itself:
 * it raises the hide event and leaves the rest to whoever listens for it.
 */
#include "app/ui/UIRatePopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/core/Log.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "app/ui/RateUsModel.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ui::RegisterUIRatePopUpView() {
    engine::TypeRegistry::Register<UIRatePopUpView>("UIRatePopUpView")
        .Field("go", &UIRatePopUpView::go)
        .Field("exit", &UIRatePopUpView::exit)
        .Method("OnGo", &UIRatePopUpView::OnGo)
        .Method("OnExit", &UIRatePopUpView::OnExit);
}

void UIRatePopUpView::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("RatePopUp");
    }
    SFXManager::PlaySFX("window_appear");
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &UIRatePopUpView::onAppBackButton);
    AddListenerToButton(go.Get(), [this] { OnGo(); });
    AddListenerToButton(exit.Get(), [this] { OnExit(); });
}

void UIRatePopUpView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this,
                               &UIRatePopUpView::onAppBackButton);
}

void UIRatePopUpView::Close() {
    // The flag is static, so the change outlasts this view and holds for later readers of the
    // model.
    RateUsModel::isFirstLaunch = false;
    dispatcher->Dispatch(EventGlobal::E_UICanvasRatePopUpHide);
    Log::Write("Click to TestWarning ");
}

void UIRatePopUpView::OnGo() {
    SFXManager::PlaySFX("secondary_botton");
    OpenURL(GetWorld(), StoreLink(GetWorld()));
    // Of the three ways out, this one alone calls Reviewed; OnExit and the back key go straight to
    // Close.
    RateUsModel::Reviewed(GetWorld());
    Close();
}

void UIRatePopUpView::OnExit() {
    SFXManager::PlaySFX("exit_button");
    Close();
}

void UIRatePopUpView::onAppBackButton() {
    if (!ScreenAbove(*this)) {
        SFXManager::PlaySFX("menu_dissapear");
        Close();
    }
}

} // namespace app
