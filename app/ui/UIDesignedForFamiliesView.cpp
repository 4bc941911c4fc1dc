/*
 * Connects the notice's close button to OnBack, which raises the hide event and leaves the rest to
 * that event's listeners. The dispatcher must be set before the button can be pressed.
 */
#include "app/ui/UIDesignedForFamiliesView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIDesignedForFamiliesView() {
    engine::TypeRegistry::Register<UIDesignedForFamiliesView>("UIDesignedForFamiliesView")
        .Field("closeButton", &UIDesignedForFamiliesView::closeButton)
        .Method("OnBack", &UIDesignedForFamiliesView::OnBack);
}

void UIDesignedForFamiliesView::LoadView() {
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
}

void UIDesignedForFamiliesView::OnBack() {
    dispatcher->Dispatch(EventGlobal::E_DesignedForFamiliesHide);
}

} // namespace app
