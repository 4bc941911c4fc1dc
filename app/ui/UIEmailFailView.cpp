/*
 * Registers the failure pop-up's two button fields by name; their click handling is inherited from
 * UIEmailResultView.
 */
#include "app/ui/UIEmailFailView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIEmailFailView() {
    engine::TypeRegistry::Register<UIEmailFailView>("UIEmailFailView")
        .Field("closeButton", &UIEmailFailView::closeButton)
        .Field("okButton", &UIEmailFailView::okButton);
}

} // namespace app
