#pragma once
// The privacy notice: in plain words what the application keeps on this computer and what it
// sends. Its close button and the back key hide it. Its template sets the fields below.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIPrivacyView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;

    void LoadView();
    void RemoveView();
    // Plays "exit_button" and raises E_UIPrivacyHide.
    void OnBack();
    void onAppBackButton();
};

} // namespace app
