#include "app/ui/UIPrivacyView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIPrivacyView() {
    engine::TypeRegistry::Register<UIPrivacyView>("UIPrivacyView")
        .Field("closeButton", &UIPrivacyView::closeButton);
}

} // namespace app
