#include "app/ui/UIPrivacyView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIPrivacyView() {
    engine::TypeRegistry::Register<UIPrivacyView>("UIPrivacyView")
        .Field("closeButton", &UIPrivacyView::closeButton)
        .Method("OnBack", &UIPrivacyView::OnBack);
}

void UIPrivacyView::LoadView() {
    // NOTE: the notice answers the back key itself, as the other information screens do; its
    // mediator is not subscribed while the screen is fresh.
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &UIPrivacyView::onAppBackButton);
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
}

void UIPrivacyView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &UIPrivacyView::onAppBackButton);
}

void UIPrivacyView::OnBack() {
    SFXManager::PlaySFX("exit_button");
    dispatcher->Dispatch(EventGlobal::E_UIPrivacyHide);
}

void UIPrivacyView::onAppBackButton() {
    if (!ScreenAbove(*this)) {
        OnBack();
    }
}

} // namespace app
