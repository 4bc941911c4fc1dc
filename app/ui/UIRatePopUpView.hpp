#pragma once
// The rate-us pop-up. Its template sets the fields below.
// FIXME: the rate pop-up's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIRatePopUpView : public BaseView {
  public:
    engine::Ref<engine::Button> go;
    engine::Ref<engine::Button> exit;

    void LoadView() {}
    void RemoveView() {}
    void onAppBackButton() {}
};

} // namespace app
