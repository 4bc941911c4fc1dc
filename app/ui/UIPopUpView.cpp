#include "app/ui/UIPopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIPopUpView() {
    engine::TypeRegistry::Register<UIPopUpView>("UIPopUpView")
        .Field("YesButton", &UIPopUpView::YesButton)
        .Field("NoButton", &UIPopUpView::NoButton)
        .Field("OkButton", &UIPopUpView::OkButton)
        .Field("title", &UIPopUpView::title)
        .Field("description", &UIPopUpView::description)
        .Field("description2", &UIPopUpView::description2)
        .Field("InputFieldText", &UIPopUpView::InputFieldText)
        .Field("InputFieldPlaceholder", &UIPopUpView::InputFieldPlaceholder)
        .Field("error", &UIPopUpView::error)
        .Field("icon", &UIPopUpView::icon)
        .Field("YesButtonGO", &UIPopUpView::YesButtonGO)
        .Field("NoButtonGO", &UIPopUpView::NoButtonGO)
        .Field("OkButtonGO", &UIPopUpView::OkButtonGO)
        .Field("CloseButtonGO", &UIPopUpView::CloseButtonGO)
        .Field("titleGO", &UIPopUpView::titleGO)
        .Field("descriptionGO", &UIPopUpView::descriptionGO)
        .Field("InputFieldTextGO", &UIPopUpView::InputFieldTextGO)
        .Field("InputFieldPlaceholderGO", &UIPopUpView::InputFieldPlaceholderGO)
        .Field("IconGO", &UIPopUpView::IconGO)
        .Field("description2GO", &UIPopUpView::description2GO)
        .Field("showHud", &UIPopUpView::showHud);
}

} // namespace app
