/*
 * Registers the success pop-up's two button fields by name; their click handling is inherited from
 * UIEmailResultView.
 */
#include "app/ui/UIEmailSentView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIEmailSentView() {
    engine::TypeRegistry::Register<UIEmailSentView>("UIEmailSentView")
        .Field("closeButton", &UIEmailSentView::closeButton)
        .Field("okButton", &UIEmailSentView::okButton);
}

} // namespace app
