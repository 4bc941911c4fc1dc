#include "app/ui/UILanguageView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUILanguageView() {
    engine::TypeRegistry::Register<UILanguageView>("UILanguageView")
        .Field("closeButton", &UILanguageView::closeButton)
        .Field("engButton", &UILanguageView::engButton)
        .Field("polButton", &UILanguageView::polButton)
        .Field("sloButton", &UILanguageView::sloButton)
        .Field("itaButton", &UILanguageView::itaButton)
        .Field("czeButton", &UILanguageView::czeButton);
}

} // namespace app
