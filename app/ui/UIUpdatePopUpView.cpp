#include "app/ui/UIUpdatePopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIUpdatePopUpView() {
    engine::TypeRegistry::Register<UIUpdatePopUpView>("UIUpdatePopUpView");
}

} // namespace app
