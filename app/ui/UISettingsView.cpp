#include "app/ui/UISettingsView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUISettingsView() {
    engine::TypeRegistry::Register<UISettingsView>("UISettingsView")
        .Field("closeButton", &UISettingsView::closeButton)
        .Field("email", &UISettingsView::email)
        .Field("www", &UISettingsView::www)
        .Field("rateUS", &UISettingsView::rateUS)
        .Field("credits", &UISettingsView::credits)
        .Field("privacy", &UISettingsView::privacy)
        .Field("musicButton", &UISettingsView::musicButton)
        .Field("toggleOnObject", &UISettingsView::toggleOnObject)
        .Field("toggleOffObject", &UISettingsView::toggleOffObject);
}

} // namespace app
