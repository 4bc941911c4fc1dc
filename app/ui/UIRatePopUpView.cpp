#include "app/ui/UIRatePopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIRatePopUpView() {
    engine::TypeRegistry::Register<UIRatePopUpView>("UIRatePopUpView")
        .Field("go", &UIRatePopUpView::go)
        .Field("exit", &UIRatePopUpView::exit);
}

} // namespace app
