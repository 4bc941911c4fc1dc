#pragma once
// The heads-up display over the camera view: photo, flash, back, instructions, restart and
// camera-focus buttons, the point-at-a-page hint and the photo-saved notice. It also clears the
// page content one second after a page is lost unless the page comes back in time.
#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class UIHUDView : public BaseView {
  public:
    static constexpr double ClearDelay = 1.0;
    static constexpr float FocusInterval = 2.0f;

    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> flashButton;
    engine::Ref<engine::Button> photoButton;
    engine::Ref<engine::Button> videoButton;
    engine::Ref<engine::Button> cameraFocuseButton;
    engine::Ref<engine::Button> hintButton;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Text> videoTimerText;
    engine::Ref<engine::Text> photoSavedText;
    engine::Ref<engine::Text> videoSavedText;
    engine::Ref<engine::SceneObject> videoCapturingStop;
    engine::Ref<engine::SceneObject> videoCapturingStart;
    engine::Ref<engine::SceneObject> hintObject;

    bool isFlashEnable = false;
    bool isVideoCapturing = false;
    float timer = 0;
    float lastStopVideoRecordTime = 0;
    bool isDeleteArContent = false;
    double time_ = 0;
    int FocusZonenum = 0;
    float lastFocusTime = 0;

    void LoadView();
    void RemoveView();
    void OnBack();
    void OnBackButton();
    void OnFlashButton();
    void OnPhotoButton();
    void OnCameraFocus();
    void OnRestartButton();
    void OnHintButton();
    void HintEnable();
    void HintDisable();
    void DeleteArContent(const EventRecord& payload);
    void StopDeleteArContent(const EventRecord& payload);
    void OnPhotoSaved(const EventRecord& data);
    void ShowPhotoSaved();
    // Fades `message` in over 0.2 s and out over 0.7 s starting `duration` seconds later.
    void ShowMessage(engine::SceneObject* message, float duration);
    // The buttons a page's panel covers: hidden on E_UICanvasHUDOnHideButtons, back on
    // E_ClearARContent.
    void HidePageButtons();
    void ShowPageButtons();

  protected:
    // The pending clear.
    void Update() override;

  private:
    double Now() const;
    void Quit();
    void SetPageButtonsActive(bool active);
};

} // namespace app
