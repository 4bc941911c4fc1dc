#pragma once
// The adults' corner behind the parent gate: the sound switch (both stored volumes, on is 1 and
// off is 0) and the buttons for rating, the credits, the contact form, the privacy policy and
// the client's web site. Back or close returns to the start menu. Its template sets the fields
// below; the privacy notice's button is a template control.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

#include <string>
#include <string_view>

namespace app {

class UISettingsView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> email;
    engine::Ref<engine::Button> www;
    engine::Ref<engine::Button> rateUS;
    engine::Ref<engine::Button> credits;
    engine::Ref<engine::Button> privacy;
    engine::Ref<engine::Toggle> musicButton;
    engine::Ref<engine::SceneObject> toggleOnObject;
    engine::Ref<engine::SceneObject> toggleOffObject;

    void LoadView();
    void RemoveView();
    // Plays "exit_button", then raises E_UICanvasStartMenuShow, E_UICanvasSettingsHide and
    // E_UICanvasCheckRatePopUp (the rating question may follow).
    void OnBack();
    void onAppBackButton();
    void OnSoundSwitch(bool on);
    void OnRateUs();
    void OnCredits();
    void OnEmail();
    void OnPrivacy();
    void OnWww();

    // The analytics name of opening the privacy page: "Open" and the letters of the address
    // after its scheme.
    static std::string PrivacyEventName(std::string_view address);

  private:
    void ShowSwitchPictures(bool on);
};

} // namespace app
