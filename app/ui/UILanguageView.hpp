#pragma once
// The language choice. Its template sets the fields below.
// FIXME: the language choice's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UILanguageView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> engButton;
    engine::Ref<engine::Button> polButton;
    engine::Ref<engine::Button> sloButton;
    engine::Ref<engine::Button> itaButton;
    engine::Ref<engine::Button> czeButton;

    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
