#include "app/ui/UIWarningPopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIWarningPopUpView() {
    engine::TypeRegistry::Register<UIWarningPopUpView>("UIWarningPopUpView")
        .Field("description", &UIWarningPopUpView::description)
        .Field("AlfaSpeed", &UIWarningPopUpView::AlfaSpeed)
        .Field("MoveSpeed", &UIWarningPopUpView::MoveSpeed)
        .Field("GoToPosition", &UIWarningPopUpView::GoToPosition)
        .Field("alfa", &UIWarningPopUpView::alfa);
}

} // namespace app
