#pragma once
// The privacy notice. Its template sets the fields below.
// FIXME: the privacy's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIPrivacyView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;

    void LoadView() {}
    void RemoveView() {}
    void OnBack() {}
};

} // namespace app
