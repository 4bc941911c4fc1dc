#pragma once
// The e-mail-failed pop-up. Its template sets the two buttons.
#include "app/ui/UIEmailResultView.hpp"

namespace app {

class UIEmailFailView : public UIEmailResultView {
  public:
    UIEmailFailView() : UIEmailResultView(EventGlobal::E_UIEmailFailHide) {}
};

} // namespace app
