#include "app/ui/UIDesignedForFamiliesView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIDesignedForFamiliesView>("UIDesignedForFamiliesView")
        .Field("closeButton", &UIDesignedForFamiliesView::closeButton)
        .Method("OnBack", &UIDesignedForFamiliesView::OnBack);

} // namespace

void UIDesignedForFamiliesView::LoadView() {
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
}

void UIDesignedForFamiliesView::OnBack() {
    dispatcher->Dispatch(EventGlobal::E_DesignedForFamiliesHide);
}

} // namespace app
