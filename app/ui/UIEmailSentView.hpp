#pragma once
// The e-mail-sent notice. Its template sets the fields below.
// FIXME: the e-mail result's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIEmailSentView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> okButton;

    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
