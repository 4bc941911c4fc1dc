/*
 * Shows the current photo in a pop-up and turns its button clicks into dispatcher events for
 * saving, sharing and closing. LoadView connects events and buttons and prepares one closing
 * routine; share, save, close and the back button lead to RunCloseDelayed, which hands that
 * routine to Executer. The routine plays the closing animation, waits, and dispatches
 * E_UICanvasSharePopUpHide. RemoveView undoes what LoadView set up, and closeCreated_ ties the two
 * together.
 */
#include "app/photo/UISharePopUpView.hpp"

#include "app/core/IExecutor.hpp"
#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/photo/RegisterTypes.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace app {
namespace {
using V = UISharePopUpView;

void SetInteractable(engine::Button* button, bool on) {
    if (button) {
        button->interactable = on;
    }
}

} // namespace

// The quoted names are plain strings, so the compiler does not notice when a member is renamed and
// its string no longer matches the template.
void photo::RegisterUISharePopUpView() {
    engine::TypeRegistry::Register<UISharePopUpView>("UISharePopUpView")
        .Base<UIBasePopUpView>()
        .Field("photo", &UISharePopUpView::photo)
        .Field("closeButton", &UISharePopUpView::closeButton)
        .Field("SaveButton", &UISharePopUpView::SaveButton)
        .Field("ShareButton", &UISharePopUpView::ShareButton)
        .Field("_ratioFitter", &UISharePopUpView::_ratioFitter)
        .Field("_ratioFitter1", &UISharePopUpView::_ratioFitter1)
        .Field("GalleryPermissionDeniedobj", &UISharePopUpView::GalleryPermissionDeniedobj);
    MediationRegistry::Register<V, UISharePopUpMediator>("UISharePopUpView",
                                                         "UISharePopUpMediator");
}

void UISharePopUpView::LoadView() {
    dispatcher->Dispatch(EventGlobal::E_ShareSpawn);
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &V::onAppBackButton);
    dispatcher->AddListener(EventGlobal::E_GalleryPermissionDeniedScreenshot, this,
                            &V::GalleryPermissionDenied);
    if (ScreenshotModel::Photo) {
        ShowPhotoPreview(ScreenshotModel::Photo);
    }
    dispatcher->AddListener(EventGlobal::E_ScreenshotPreview, this, &V::LoadScreenShotPreview);
    AddListenerToButton(ShareButton.Get(), [this] { OnShareButton(); });
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    // The routine is only created here and waits in the field; its body, with the closing
    // animation, starts when RunCloseDelayed hands it to Executer.
    _closeDelayed = CloseDelayed(CloseDelay);
    closeCreated_ = true;
    AddListenerToButton(SaveButton.Get(), [this] { OnSaveButton(); });
    AnimateOpening(nullptr);
}

void UISharePopUpView::RemoveView() {
    // A second removal, or one with no load before it, stops here, so E_ShareDelete goes out once
    // per load.
    if (!closeCreated_) {
        return;
    }
    dispatcher->Dispatch(EventGlobal::E_ShareDelete);
    dispatcher->RemoveListener(EventGlobal::E_ScreenshotPreview, this, &V::LoadScreenShotPreview);
    dispatcher->RemoveListener(EventGlobal::E_GalleryPermissionDeniedScreenshot, this,
                               &V::GalleryPermissionDenied);
    // Either the routine still waits in _closeDelayed or it has been moved out and runs under
    // closing_; stopping both covers the two cases, and no hide event follows the removal.
    if (Executer) {
        Executer->StopExecution(_closeDelayed);
        Executer->StopExecution(closing_);
    }
    _closeDelayed = engine::Routine();
    closing_ = {};
    closeCreated_ = false;
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &V::onAppBackButton);
}

void UISharePopUpView::onAppBackButton() {
    OnBack();
}

void UISharePopUpView::ShowPhotoPreview(const std::shared_ptr<engine::Texture>& texture) {
    engine::Image* image = photo.Get();
    if (!image || !texture) {
        return;
    }
    image->color = engine::Color::White();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = texture->name;
    sprite->texture = texture;
    sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    sprite->pivot = {0.5f, 0.5f};
    image->sprite = sprite;
    image->SetNativeSize();
    // Anchors at the parent's corners with a zero size delta make the image fill its parent,
    // replacing the native size set just before.
    if (engine::RectTransform* rt = image->GetRectTransform()) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, 0};
    }
    const engine::Screen& screen = GetWorld().GetService<engine::Screen>();
    // The proportions come from the screen, not from the texture; 1080 by 1920 gives 0.5625. The
    // casts keep the fraction that a whole-number division would drop.
    float ratio = static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
    for (engine::AspectRatioFitter* fitter : {_ratioFitter.Get(), _ratioFitter1.Get()}) {
        if (fitter) {
            fitter->aspectRatio = ratio;
        }
    }
}

void UISharePopUpView::LoadScreenShotPreview(const EventRecord& event) {
    auto* texture = event.data.Get<std::shared_ptr<engine::Texture>>();
    // Two things can be missing: a texture pointer in the event, or a texture behind that pointer.
    // Either way the preview stays as it was.
    if (!texture || !*texture) {
        Log::Error("cam == null LoadScreenShotPreview");
        return;
    }
    ShowPhotoPreview(*texture);
}

void UISharePopUpView::GalleryPermissionDenied(const EventRecord& event) {
    engine::SceneObject* notice = GalleryPermissionDeniedobj.Get();
    if (!notice) {
        return;
    }
    // NOTE: shown first, so that a text the event carries wins over the notice's localized one.
    notice->SetActive(true);
    const std::string* text = event.data.Get<std::string>();
    if (text && !text->empty()) {
        // NOTE: the notice's label may sit on a child, over a backing of its own.
        if (auto* label = notice->GetComponentInChildren<engine::Text>(true)) {
            label->text = *text;
        }
    }
}

void UISharePopUpView::OnShareButton() {
    dispatcher->Dispatch(EventGlobal::E_SaveScreenshot);
    dispatcher->Dispatch(EventGlobal::E_UIHUDPhotoSavedShow);
    OnShare();
    RunCloseDelayed();
}

void UISharePopUpView::OnSaveButton() {
    dispatcher->Dispatch(EventGlobal::E_SaveScreenshot);
    SetInteractable(SaveButton.Get(), false);
    dispatcher->Dispatch(EventGlobal::E_UIHUDPhotoSavedShow);
    RunCloseDelayed();
}

void UISharePopUpView::OnShare() {
    dispatcher->Dispatch(EventGlobal::E_DoShare);
}

void UISharePopUpView::OnBack() {
    RunCloseDelayed();
    TurnAllButtonsOff();
    Log::Write("Click to TestWarning ");
}

void UISharePopUpView::TurnAllButtonsOff() {
    SetInteractable(closeButton.Get(), false);
    SetInteractable(SaveButton.Get(), false);
    SetInteractable(ShareButton.Get(), false);
    // The back button has no interactable flag, so its listener is removed instead. RemoveView
    // removes it once more, which covers a pop-up closed by save or share.
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &V::onAppBackButton);
}

void UISharePopUpView::RunCloseDelayed() {
    // NOTE: the routine runs once; a second button during the closing changes nothing.
    if (Executer && !_closeDelayed.Empty()) {
        // Moving the routine out and then storing an empty one is what makes a second call find
        // Empty() true. Without an Executer nothing starts and the routine stays in place.
        closing_ = Executer->Execute(std::move(_closeDelayed));
        _closeDelayed = engine::Routine();
    }
}

// The closing animation and the wait start together, so with a delay of 0.5 the hide event comes
// half a second later, whether or not the animation has ended by then.
engine::Routine UISharePopUpView::CloseDelayed(float delay) {
    AnimateClosing();
    co_await engine::WaitForSeconds(delay);
    dispatcher->Dispatch(EventGlobal::E_UICanvasSharePopUpHide);
}

} // namespace app
