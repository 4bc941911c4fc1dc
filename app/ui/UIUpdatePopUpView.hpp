#pragma once
// The update notice; its content is the template's. Its template sets the fields below.
// FIXME: the update notice's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"

namespace app {

class UIUpdatePopUpView : public BaseView {
  public:
    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
