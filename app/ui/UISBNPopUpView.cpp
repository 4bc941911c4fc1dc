#include "app/ui/UISBNPopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUISBNPopUpView() {
    engine::TypeRegistry::Register<UISBNPopUpView>("UISBNPopUpView")
        .Field("closeButton", &UISBNPopUpView::closeButton)
        .Field("www", &UISBNPopUpView::www)
        .Field("windows", &UISBNPopUpView::windows);
}

} // namespace app
