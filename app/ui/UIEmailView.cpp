/*
 * Takes a reader's message, checks it and hands it to the dispatcher for sending. OnSend flashes
 * the fields that fail their check, or locks the form and raises E_SendEmail with a callback for
 * the answer. The answer goes through OnSendResult while the form exists and straight to the
 * dispatcher once it is gone. The sending_ flag, the send button and the notice change together in
 * SetSending.
 */
#include "app/ui/UIEmailView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/net/SendEmailModel.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "device/info/Info.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Outline.hpp"

namespace app {

void ui::RegisterUIEmailView() {
    engine::TypeRegistry::Register<UIEmailView>("UIEmailView")
        .Field("closeButton", &UIEmailView::closeButton)
        .Field("sendButton", &UIEmailView::sendButton)
        .Field("message", &UIEmailView::message)
        .Field("email", &UIEmailView::email)
        .Field("sendingNotice", &UIEmailView::sendingNotice)
        .Method("OnBack", &UIEmailView::OnBack);
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The letter é
// is stored as C3 A9 and counts once.
size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

} // namespace

void UIEmailView::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("SendEmail");
    }
    SFXManager::PlaySFX("window_appear");
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &UIEmailView::onAppBackButton);
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    AddListenerToButton(sendButton.Get(), [this] { OnSend(); });
    // Puts the button and the notice into the idle state, however the template left them.
    SetSending(false);
}

void UIEmailView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &UIEmailView::onAppBackButton);
}

void UIEmailView::OnBack() {
    SFXManager::PlaySFX("exit_button");
    dispatcher->Dispatch(EventGlobal::E_UICanvasSettingsShow);
    dispatcher->Dispatch(EventGlobal::E_UICanvasEmailHide);
}

bool UIEmailView::CheckEmail(std::string_view emailStr) {
    const size_t at = emailStr.find('@');
    const size_t dot = emailStr.rfind('.');
    return at != std::string_view::npos && dot != std::string_view::npos && dot > at &&
           dot + 1 < emailStr.size();
}

// Needs at least six code points, spaces included: "hello" is refused and "hello!" accepted.
bool UIEmailView::CheckMessage(std::string_view MessageStr) {
    return CodePoints(MessageStr) > 5;
}

// Sets the target to FlashColor and, after a delay, tweens it back to the colour it had. Each
// target has one entry in flashes_, found by its address, so text, outline and hint flash
// independently.
void UIEmailView::FlashColour(engine::Component& target, const engine::ColorAccess& access) {
    auto& tweens = GetWorld().GetService<engine::Tweens>();
    Flash* flash = nullptr;
    for (Flash& f : flashes_) {
        flash = f.target == &target ? &f : flash;
    }
    if (!flash) {
        flash = &flashes_.emplace_back(Flash{&target, {}, {}});
    } else if (tweens.IsActive(flash->tween)) {
        // A flash still running is stopped and its original colour put back before the colour is
        // read again. Otherwise a second press would remember a half-faded flash colour and leave
        // the target in it for good.
        tweens.Kill(flash->tween);
        access.set(flash->remembered);
    }
    const engine::Color remembered = access.get();
    flash->remembered = remembered;
    access.set(FlashColor);
    flash->tween = tweens.ColorTo(target, access, remembered, FlashDuration)
                       .SetDelay(FlashDelay)
                       .OnComplete([access, remembered] { access.set(remembered); })
                       .Handle();
}

void UIEmailView::HighlightText(engine::Text* text) {
    if (!text) {
        return;
    }
    FlashColour(*text, engine::ColorOf(*text));
    // The outline has a colour of its own, so it is flashed as a separate target through its own
    // accessors.
    if (auto* outline = text->Object().GetComponent<engine::Outline>()) {
        FlashColour(*outline, {[outline] { return outline->effectColor; },
                               [outline](engine::Color c) { outline->effectColor = c; }});
    }
}

void UIEmailView::HighlightField(engine::Text* text) {
    HighlightText(text);
    engine::SceneObject* field = text ? text->Object().Parent() : nullptr;
    auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
    // An empty field has no glyphs to flash, so its hint is highlighted as well. The cast yields
    // null for a placeholder that is not a Text, and the hint is then skipped.
    if (input && input->GetText().empty()) {
        if (auto* hint = dynamic_cast<engine::Text*>(input->placeholder.Get())) {
            HighlightText(hint);
        }
    }
}

void UIEmailView::OnSend() {
    if (sending_) {
        return; // one message at a time
    }
    SFXManager::PlaySFX("send_button");
    const std::string address = email ? email->GetText() : std::string();
    const std::string typed = message ? message->GetText() : std::string();
    // Both checks run before either result is used, so one press can mark both fields.
    const bool addressOk = CheckEmail(address);
    const bool messageOk = CheckMessage(typed);
    if (!addressOk || !messageOk) {
        if (!addressOk) {
            HighlightField(email.Get());
        }
        if (!messageOk) {
            HighlightField(message.Get());
        }
        return;
    }
    const auto& info = GetWorld().GetService<device::Info>();
    // The length check above saw only the typed text; the version and device are put in front
    // afterwards. With version 1.2 and device Phone, the body reads "version: 1.2 device: Phone
    // hello!".
    std::string body = "version: " + info.ApplicationVersion() + " " +
                       "device: " + info.DeviceModel() + " " + typed;
    // NOTE: the answer may come after the form was closed; the pop-up still tells the reader.
    engine::Ref<UIEmailView> self(this);
    // Copied out because the callback cannot read the dispatcher through a view that no longer
    // exists. The dispatcher itself must still be alive when the answer comes.
    EventDispatcher* bus = dispatcher;
    SendEmailModel model(address, std::move(body), [self, bus](bool isSuccess) {
        if (UIEmailView* view = self.Get()) {
            view->OnSendResult(isSuccess);
        } else {
            bus->Dispatch(isSuccess ? EventGlobal::E_UIEmailSentShow
                                    : EventGlobal::E_UIEmailFailShow);
        }
    });
    // Locks the form before dispatching, since the answer may arrive during Dispatch. Locking
    // afterwards would undo the unlock in OnSendResult and leave the form stuck.
    SetSending(true);
    dispatcher->Dispatch(EventGlobal::E_SendEmail, std::move(model));
}

// Unlocks the form on failure as well as success, so the reader can send again; the typed text is
// not touched here.
void UIEmailView::OnSendResult(bool isSuccess) {
    SetSending(false);
    dispatcher->Dispatch(isSuccess ? EventGlobal::E_UIEmailSentShow
                                   : EventGlobal::E_UIEmailFailShow);
}

void UIEmailView::SetSending(bool on) {
    // The flag blocks a second send even when the template supplies no send button to disable.
    sending_ = on;
    if (engine::Button* button = sendButton.Get()) {
        button->interactable = !on;
    }
    SetActiveIfPresent(sendingNotice.Get(), on);
}

} // namespace app
