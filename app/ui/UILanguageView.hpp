#pragma once
// The language pop-up: five language buttons and a close button. A language button switches
// the whole interface to its language, announces E_OnLanguageChanged and closes the pop-up.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

#include <string_view>

namespace app {

class UILanguageView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> engButton;
    engine::Ref<engine::Button> polButton;
    engine::Ref<engine::Button> sloButton;
    engine::Ref<engine::Button> itaButton;
    engine::Ref<engine::Button> czeButton;

    void LoadView();
    void RemoveView() {}

    void OnEndButton() { OnLanguageButton("EN"); }
    void OnPolButton() { OnLanguageButton("PL"); }
    void OnSloButton() { OnLanguageButton("SK"); }
    void OnItaButton() { OnLanguageButton("IT"); }
    void OnCzeButton() { OnLanguageButton("CS"); }
    // Plays "exit_button", makes every button inert and raises E_LanguageHide.
    void OnBack();

  private:
    void OnLanguageButton(std::string_view code);
    void TurnAllButtonsOff();
};

} // namespace app
