#include "app/ui/UIConnectionLostPopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIConnectionLostPopUpView() {
    engine::TypeRegistry::Register<UIConnectionLostPopUpView>("UIConnectionLostPopUpView");
}

} // namespace app
