#pragma once
// The photo preview with save, share and close: shows the current photo at the screen's
// proportions, saves it again or saves and shares it, shows a notice when the gallery may not
// be written, and closes half a second after any of its buttons. Its template sets the fields.
#include "app/core/EventDispatcher.hpp"
#include "app/ui/ScreenMediators.hpp"
#include "app/ui/UIBasePopUpView.hpp"
#include "engine/assets/Texture.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/AspectRatioFitter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

#include <memory>

namespace app {

class UISharePopUpView : public UIBasePopUpView {
  public:
    static constexpr float CloseDelay = 0.5f;

    engine::Ref<engine::Image> photo;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> SaveButton;
    engine::Ref<engine::Button> ShareButton;
    engine::Ref<engine::AspectRatioFitter> _ratioFitter;
    engine::Ref<engine::AspectRatioFitter> _ratioFitter1;
    engine::Ref<engine::SceneObject> GalleryPermissionDeniedobj;
    // Created when the view loads, run by the first button that closes the pop-up.
    engine::Routine _closeDelayed;

    void LoadView();
    void RemoveView();
    void onAppBackButton();
    void ShowPhotoPreview(const std::shared_ptr<engine::Texture>& texture);
    void LoadScreenShotPreview(const EventRecord& event);
    void GalleryPermissionDenied(const EventRecord& event);
    void OnShare();
    void OnBack();
    void TurnAllButtonsOff();
    void Localize() {}

  private:
    void OnShareButton();
    void OnSaveButton();
    // Runs the closing routine unless it runs already.
    void RunCloseDelayed();
    engine::Routine CloseDelayed(float delay);

    engine::RoutineHandle closing_;
    bool closeCreated_ = false;
};

// Loads and removes the view; its own back handler does nothing (the view listens itself).
using UISharePopUpMediator = ScreenMediator<UISharePopUpView, MediatorId::SharePopUp>;

} // namespace app
