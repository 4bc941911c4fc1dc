/*
 * Registers the share pop-up with its base type and its seven widget fields, so that a template
 * can fill them by name.
 */
#include "app/ui/UISharePopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUISharePopUpView() {
    // Each string is the name a template refers to, so it has to stay as it is when the member is
    // renamed.
    engine::TypeRegistry::Register<UISharePopUpView>("UISharePopUpView")
        .Base<UIBasePopUpView>()
        .Field("photo", &UISharePopUpView::photo)
        .Field("closeButton", &UISharePopUpView::closeButton)
        .Field("SaveButton", &UISharePopUpView::SaveButton)
        .Field("ShareButton", &UISharePopUpView::ShareButton)
        .Field("_ratioFitter", &UISharePopUpView::_ratioFitter)
        .Field("_ratioFitter1", &UISharePopUpView::_ratioFitter1)
        .Field("GalleryPermissionDeniedobj", &UISharePopUpView::GalleryPermissionDeniedobj);
}

} // namespace app
