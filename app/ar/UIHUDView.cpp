/*
 * Connects the HUD's buttons and the application's bus events to handlers, most of which answer by
 * dispatching another event. LoadView must run first, and RemoveView undoes its bus subscriptions.
 * Losing a page only notes the time; Update later dispatches the clear event unless a page is
 * found first. That clear event also comes back to this view, where it shows the page buttons
 * again.
 */
#include "app/ar/UIHUDView.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/core/Log.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/platform/Application.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

using V = UIHUDView;

using Anim = AnimanionImageRectUIModel;

} // namespace

void ar::RegisterUIHUDView() {
    // The strings are the registered names and are independent of the C++ names: renaming a member
    // leaves its string as it was, and a new field or method needs its own entry here.
    engine::TypeRegistry::Register<V>("UIHUDView")
        .Field("backButton", &V::backButton)
        .Field("flashButton", &V::flashButton)
        .Field("photoButton", &V::photoButton)
        .Field("videoButton", &V::videoButton)
        .Field("cameraFocuseButton", &V::cameraFocuseButton)
        .Field("hintButton", &V::hintButton)
        .Field("restartButton", &V::restartButton)
        .Field("videoTimerText", &V::videoTimerText)
        .Field("photoSavedText", &V::photoSavedText)
        .Field("videoSavedText", &V::videoSavedText)
        .Field("videoCapturingStop", &V::videoCapturingStop)
        .Field("videoCapturingStart", &V::videoCapturingStart)
        .Field("hintObject", &V::hintObject)
        .Method("OnPhotoButton", &V::OnPhotoButton)
        .Method("OnFlashButton", &V::OnFlashButton)
        .Method("OnBackButton", &V::OnBackButton)
        .Method("OnHintButton", &V::OnHintButton)
        .Method("OnRestartButton", &V::OnRestartButton)
        .Method("OnCameraFocus", &V::OnCameraFocus);
}

// World time is kept as a double here, so the clear delay does not lose precision as the session
// grows longer.
double UIHUDView::Now() const {
    return GetWorld().GetTime().time;
}

void UIHUDView::Quit() {
    GetWorld().GetService<engine::Application>().Quit();
}

void UIHUDView::LoadView() {
    AddListenerToButton(hintButton.Get(), [this] { OnHintButton(); });
    AddListenerToButton(backButton.Get(), [this] { OnBackButton(); });
    AddListenerToButton(flashButton.Get(), [this] { OnFlashButton(); });
    AddListenerToButton(photoButton.Get(), [this] { OnPhotoButton(); });
    AddListenerToButton(cameraFocuseButton.Get(), [this] { OnCameraFocus(); });
    AddListenerToButton(restartButton.Get(), [this] { OnRestartButton(); });

    // Every subscription here has a matching removal in RemoveView with the same event and method;
    // add or drop them in pairs.
    dispatcher->AddListener(EventGlobal::E_ScreenshotPreview, this, &V::OnPhotoSaved);
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &V::OnBack);
    dispatcher->AddListener(EventGlobal::E_EasyARImageTargetFound, this, &V::HintDisable);
    dispatcher->AddListener(EventGlobal::E_UIHUDPhotoSavedShow, this, &V::ShowPhotoSaved);
    dispatcher->AddListener(EventGlobal::E_EasyARImageTargetLost, this, &V::DeleteArContent);
    // This is the second listener on the found event: HintDisable hides the hint, while this one
    // cancels a pending clear.
    dispatcher->AddListener(EventGlobal::E_EasyARImageTargetFound, this, &V::StopDeleteArContent);
    dispatcher->AddListener(EventGlobal::E_UICanvasHUDOnHideButtons, this, &V::HidePageButtons);
    dispatcher->AddListener(EventGlobal::E_ClearARContent, this, &V::ShowPageButtons);

    SFXManager::Instance().StopBGM();
    // Capture and flash state start from off, so the first press of the flash button sends true.
    isVideoCapturing = false;
    isFlashEnable = false;
    lastStopVideoRecordTime = 0;
    timer = 0;
    SetActiveIfPresent(videoCapturingStop.Get(), false);
    SetActiveIfPresent(videoCapturingStart.Get(), true);
    if (engine::Text* text = videoTimerText.Get()) {
        // The timer text is a component, so it is hidden by switching off the object it sits on.
        text->Object().SetActive(false);
    }
    HintEnable();
}

// The found event appears twice because it has two listeners, and each must be removed by its own
// method.
void UIHUDView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_ScreenshotPreview, this, &V::OnPhotoSaved);
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &V::OnBack);
    dispatcher->RemoveListener(EventGlobal::E_EasyARImageTargetFound, this, &V::HintDisable);
    dispatcher->RemoveListener(EventGlobal::E_UIHUDPhotoSavedShow, this, &V::ShowPhotoSaved);
    dispatcher->RemoveListener(EventGlobal::E_EasyARImageTargetLost, this, &V::DeleteArContent);
    dispatcher->RemoveListener(EventGlobal::E_EasyARImageTargetFound, this,
                               &V::StopDeleteArContent);
    dispatcher->RemoveListener(EventGlobal::E_UICanvasHUDOnHideButtons, this, &V::HidePageButtons);
    dispatcher->RemoveListener(EventGlobal::E_ClearARContent, this, &V::ShowPageButtons);
}

// NOTE: a page's song or toy panel takes the lower part of the screen; the buttons there step
// aside until the page's content is cleared. The back button stays.
void UIHUDView::SetPageButtonsActive(bool active) {
    for (engine::Button* button : {flashButton.Get(), photoButton.Get(), cameraFocuseButton.Get(),
                                   hintButton.Get(), restartButton.Get()}) {
        // A button left unassigned in the HUD's data is skipped, so a layout may omit some of
        // them.
        if (button) {
            button->Object().SetActive(active);
        }
    }
}

void UIHUDView::HidePageButtons() {
    SetPageButtonsActive(false);
}

void UIHUDView::ShowPageButtons() {
    SetPageButtonsActive(true);
}

void UIHUDView::Update() {
    // With ClearDelay at 1.0, a page lost at 10.0 is cleared on the first frame at or after 11.0;
    // a page found at 10.6 resets the flag and nothing is cleared.
    if (isDeleteArContent && Now() >= time_ + ClearDelay) {
        // The flag drops before the dispatch, so one loss gives one clear event, and a clear
        // scheduled by a handler during the dispatch is not wiped out afterwards.
        isDeleteArContent = false;
        dispatcher->Dispatch(EventGlobal::E_ClearARContent);
    }
}

// Reached from the bus event E_AppBackButton, whereas OnBackButton answers the button on the
// screen; both quit the application.
void UIHUDView::OnBack() {
    Quit();
}

void UIHUDView::OnBackButton() {
    Quit();
}

void UIHUDView::OnFlashButton() {
    // The new state travels as the payload, so a listener sets the light to that value and need
    // not track presses itself.
    isFlashEnable = !isFlashEnable;
    dispatcher->Dispatch(EventGlobal::E_Flash, isFlashEnable);
}

void UIHUDView::OnPhotoButton() {
    if (isVideoCapturing) {
        return;
    }
    SFXManager::PlaySFX("camera_button");
    // Event tracking is optional here: with none injected the photo is still taken.
    if (eventTracking) {
        eventTracking->LogEvent("TakePhoto");
    }
    // The reference stays empty if there is no object named "ARCamera"; the screenshot event is
    // sent regardless, so its receiver has to handle an empty camera.
    engine::Ref<engine::Camera> camera;
    if (engine::SceneObject* arCamera = GetWorld().Find("ARCamera")) {
        camera = engine::Ref<engine::Camera>(arCamera->GetComponentInChildren<engine::Camera>());
    }
    dispatcher->Dispatch(EventGlobal::E_TakeScreenshot, camera);
    dispatcher->Dispatch(EventGlobal::E_UICanvasSharePopUpShow);
}

void UIHUDView::OnCameraFocus() {
    const float now = static_cast<float>(Now());
    // The gap must be strictly longer than FocusInterval: after a press counted at 10.0, one at
    // 12.0 is ignored and one at 12.5 counts. Ignored presses do not move lastFocusTime, so rapid
    // tapping cannot extend the wait.
    if (now - lastFocusTime > FocusInterval) {
        lastFocusTime = now;
        FocusZonenum += 1;
    }
}

void UIHUDView::OnRestartButton() {
    dispatcher->Dispatch(EventGlobal::E_RestartARContent);
}

void UIHUDView::OnHintButton() {
    dispatcher->Dispatch(EventGlobal::E_ShowInstructionDialogView);
}

void UIHUDView::HintEnable() {
    SetActiveIfPresent(hintObject.Get(), true);
}

void UIHUDView::HintDisable() {
    SetActiveIfPresent(hintObject.Get(), false);
}

// The payload is not examined, so losing any page starts the wait and finding any page ends it. A
// second loss restarts the wait: losses at 10.0 and 10.5 lead to a clear at 11.5.
void UIHUDView::DeleteArContent(const EventRecord& payload) {
    (void)payload;
    isDeleteArContent = true;
    time_ = Now();
}

void UIHUDView::StopDeleteArContent(const EventRecord& payload) {
    (void)payload;
    isDeleteArContent = false;
}

void UIHUDView::OnPhotoSaved(const EventRecord& data) {
    // An event without a payload means there is no picture to show, so it is logged and the pop-up
    // is not requested.
    if (!data.data) {
        Log::Error("cam == null LoadScreenShotPreview");
        return;
    }
    dispatcher->Dispatch(EventGlobal::E_UICanvasSharePopUpShow);
}

void UIHUDView::ShowPhotoSaved() {
    engine::Text* text = photoSavedText.Get();
    // A missing text passes null on to ShowMessage, which places it in both animation requests
    // unchecked.
    ShowMessage(text ? &text->Object() : nullptr, 1);
}

// Both animations are requested at once, and only the second one's delay keeps them apart. With a
// duration of 1 the message fades in from 0 to 0.2 s and out from 1.0 to 1.7 s; a duration under
// 0.2 would make the fades overlap.
void UIHUDView::ShowMessage(engine::SceneObject* message, float duration) {
    dispatcher->Dispatch(EventGlobal::E_UIAnimanionImageRectUI,
                         Anim(message, Anim::AnimationType::Fade, 0.2f, 0, engine::Ease::InOutBack,
                              Anim::ActionType::Show, Anim::AnimatorState::None));
    dispatcher->Dispatch(EventGlobal::E_UIAnimanionImageRectUI,
                         Anim(message, Anim::AnimationType::Fade, 0.7f, duration,
                              engine::Ease::OutBack, Anim::ActionType::Hide,
                              Anim::AnimatorState::None));
}

} // namespace app
