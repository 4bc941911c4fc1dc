/*
 * Connects the settings screen's controls to their actions when it loads. Most buttons share one
 * wrapper that plays the click sound and then calls the member function paired with the button.
 * The sound switch takes its first position from the stored volume and writes both volumes on each
 * change. Moves to other screens go out as dispatcher events, while the store, privacy and web
 * pages are opened directly by address.
 */
#include "app/ui/UISettingsView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "app/ui/RateUsModel.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <cctype>

namespace app {
namespace {

using V = UISettingsView;

} // namespace

void ui::RegisterUISettingsView() {
    engine::TypeRegistry::Register<V>("UISettingsView")
        .Field("closeButton", &V::closeButton)
        .Field("email", &V::email)
        .Field("www", &V::www)
        .Field("rateUS", &V::rateUS)
        .Field("credits", &V::credits)
        .Field("privacy", &V::privacy)
        .Field("musicButton", &V::musicButton)
        .Field("toggleOnObject", &V::toggleOnObject)
        .Field("toggleOffObject", &V::toggleOffObject)
        .Method("OnBack", &V::OnBack);
}

void V::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("Settings");
    }
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &V::onAppBackButton);
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    SFXManager::PlaySFX("settings_window_appear");
    // Pairs each button with its handler. A new button of this kind needs one more row here and
    // gets the click sound with it.
    const std::pair<engine::Button*, void (V::*)()> buttons[] = {{rateUS.Get(), &V::OnRateUs},
                                                                 {credits.Get(), &V::OnCredits},
                                                                 {email.Get(), &V::OnEmail},
                                                                 {privacy.Get(), &V::OnPrivacy},
                                                                 {www.Get(), &V::OnWww}};
    for (const auto& [button, handler] : buttons) {
        // The handler is captured by value because the table is local to LoadView, while the click
        // comes long after it has returned.
        AddListenerToButton(button, [this, handler] {
            SFXManager::PlaySFX("secondary_botton");
            (this->*handler)();
        });
    }
    AddListenerToToggle(musicButton.Get(), [this](bool on) { OnSoundSwitch(on); });
    // Any volume other than 0 counts as on, so a stored 0.3 shows the switch as on. The music
    // volume is not consulted.
    const bool on = SFXManager::Instance().GetVolume() != 0;
    if (engine::Toggle* toggle = musicButton.Get()) {
        toggle->SetIsOn(on);
    }
    // Called directly, so that the pictures are right even when the template has no toggle.
    ShowSwitchPictures(on);
}

void V::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this, &V::onAppBackButton);
}

void V::ShowSwitchPictures(bool on) {
    SetActiveIfPresent(toggleOffObject.Get(), !on);
    SetActiveIfPresent(toggleOnObject.Get(), on);
}

void V::OnSoundSwitch(bool on) {
    // Both sounds are requested before the volumes change below, so switching off still asks for
    // them at the old volume.
    SFXManager::PlaySFX("sound_switch_button");
    SFXManager::PlaySFX("button_sound");
    ShowSwitchPictures(on);
    const float volume = on ? 1.0f : 0.0f;
    SFXManager::Instance().SetVolume(volume);
    SFXManager::Instance().SetMusicVolume(volume);
}

void V::OnRateUs() {
    OpenURL(GetWorld(), StoreLink(GetWorld()));
    RateUsModel::Reviewed(GetWorld());
}

void V::OnCredits() {
    dispatcher->Dispatch(EventGlobal::E_ShowCreditsView);
    // The credits are asked for before the settings are hidden, the same order of show and hide as
    // in OnBack.
    dispatcher->Dispatch(EventGlobal::E_UICanvasSettingsHide);
}

void V::OnEmail() {
    // Raises no hide event, unlike OnCredits, so the settings stay loaded meanwhile.
    dispatcher->Dispatch(EventGlobal::E_UICanvasEmailShow);
}

std::string V::PrivacyEventName(std::string_view address) {
    if (size_t scheme = address.find("://"); scheme != std::string_view::npos) {
        address.remove_prefix(scheme + 3);
    }
    std::string name = "Open";
    for (char c : address) {
        // The cast is needed because std::isalpha is undefined for negative values, which a plain
        // char can hold for bytes outside ASCII.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

void V::OnPrivacy() {
    const std::string address = LinkAddress(GetWorld(), OutsideLinks::PrivacyPolicy);
    // Tracking is optional; the page opens with or without it.
    if (eventTracking) {
        eventTracking->LogEvent(PrivacyEventName(address));
    }
    OpenURL(GetWorld(), address);
}

void V::OnWww() {
    const std::string address = LinkAddress(GetWorld(), OutsideLinks::ClientSite);
    if (eventTracking) {
        // Here the address goes into the event name whole, with its scheme and punctuation, unlike
        // the letters-only name of PrivacyEventName.
        eventTracking->LogEvent("Open_" + address);
    }
    OpenURL(GetWorld(), address);
}

void V::OnBack() {
    SFXManager::PlaySFX("exit_button");
    dispatcher->Dispatch(EventGlobal::E_UICanvasStartMenuShow);
    dispatcher->Dispatch(EventGlobal::E_UICanvasSettingsHide);
    // Comes last, after the start menu has been asked for and the settings have been told to hide.
    dispatcher->Dispatch(EventGlobal::E_UICanvasCheckRatePopUp);
}

void V::onAppBackButton() {
    if (!ScreenAbove(*this)) {
        OnBack();
    }
}

} // namespace app
