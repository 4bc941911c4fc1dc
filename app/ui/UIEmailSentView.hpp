#pragma once
// The e-mail-sent pop-up. Its template sets the two buttons.
#include "app/ui/UIEmailResultView.hpp"

namespace app {

class UIEmailSentView : public UIEmailResultView {
  public:
    UIEmailSentView() : UIEmailResultView(EventGlobal::E_UIEmailSentHide) {}
};

} // namespace app
