#pragma once
// The update notice; its content and its OK control are the template's.
#include "app/core/BaseView.hpp"

namespace app {

class UIUpdatePopUpView : public BaseView {
  public:
    // Plays "window_appear".
    void LoadView();
    void RemoveView() {}
};

} // namespace app
