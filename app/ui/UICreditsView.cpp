#include "app/ui/UICreditsView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUICreditsView() {
    engine::TypeRegistry::Register<UICreditsView>("UICreditsView")
        .Field("closeButton", &UICreditsView::closeButton)
        .Field("moveContentPanel", &UICreditsView::moveContentPanel)
        .Field("movementSpeed", &UICreditsView::movementSpeed)
        .Field("contentPanel", &UICreditsView::contentPanel)
        .Field("textTitle", &UICreditsView::textTitle)
        .Field("content", &UICreditsView::content);
}

} // namespace app
