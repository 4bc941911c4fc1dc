/*
 * Gives the sent and failed pop-ups their shared behaviour: either button plays a sound and raises
 * the hide event the subclass passed to its constructor.
 */
#include "app/ui/UIEmailResultView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/UIEmailFailView.hpp"
#include "app/ui/UIEmailSentView.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

// V must derive from UIEmailResultView or offer the same three members, since they are taken by
// name from V. Registering the concrete types is enough, as the base's constructor is protected.
template <typename V> void RegisterResultView(std::string name) {
    engine::TypeRegistry::Register<V>(std::move(name))
        .Field("closeButton", &V::closeButton)
        .Field("okButton", &V::okButton)
        .Method("OnBack", &V::OnBack);
}

} // namespace

void ui::RegisterUIEmailResultView() {
    RegisterResultView<UIEmailSentView>("UIEmailSentView");
    RegisterResultView<UIEmailFailView>("UIEmailFailView");
}

void UIEmailResultView::LoadView() {
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    AddListenerToButton(okButton.Get(), [this] { OnBack(); });
}

void UIEmailResultView::OnBack() {
    SFXManager::PlaySFX("secondary_botton");
    dispatcher->Dispatch(hideEvent_);
}

} // namespace app
