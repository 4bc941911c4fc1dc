#pragma once
// The contact e-mail form. Its template sets the fields below.
// FIXME: the e-mail form's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class UIEmailView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> sendButton;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> email;

    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
