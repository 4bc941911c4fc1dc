#pragma once
// The connection-lost notice; its content and its OK control are the template's.
#include "app/core/BaseView.hpp"

namespace app {

class UIConnectionLostPopUpView : public BaseView {
  public:
    // Plays "open_window_1".
    void LoadView();
    // Plays "close_window_1".
    void RemoveView();
};

} // namespace app
