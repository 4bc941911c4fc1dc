#include "app/ui/UISharePopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UISharePopUpView>("UISharePopUpView")
        .Base<UIBasePopUpView>()
        .Field("photo", &UISharePopUpView::photo)
        .Field("closeButton", &UISharePopUpView::closeButton)
        .Field("SaveButton", &UISharePopUpView::SaveButton)
        .Field("ShareButton", &UISharePopUpView::ShareButton)
        .Field("_ratioFitter", &UISharePopUpView::_ratioFitter)
        .Field("_ratioFitter1", &UISharePopUpView::_ratioFitter1)
        .Field("GalleryPermissionDeniedobj", &UISharePopUpView::GalleryPermissionDeniedobj);

} // namespace
} // namespace app
