#pragma once
// The photo preview with save and share. Its template sets the fields below.
// FIXME: the share pop-up's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/ui/UIBasePopUpView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/AspectRatioFitter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

namespace app {

class UISharePopUpView : public UIBasePopUpView {
  public:
    engine::Ref<engine::Image> photo;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> SaveButton;
    engine::Ref<engine::Button> ShareButton;
    engine::Ref<engine::AspectRatioFitter> _ratioFitter;
    engine::Ref<engine::AspectRatioFitter> _ratioFitter1;
    engine::Ref<engine::SceneObject> GalleryPermissionDeniedobj;

    void LoadView() {}
    void RemoveView() {}
    void onAppBackButton() {}
};

} // namespace app
