#pragma once
// The connection-lost notice; its content is the template's. Its template sets the fields below.
// FIXME: the connection notice's behaviour is still to come; LoadView and RemoveView do nothing
// yet.
#include "app/core/BaseView.hpp"

namespace app {

class UIConnectionLostPopUpView : public BaseView {
  public:
    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
