#pragma once
// The hint screens: pure template content, no fields and no behaviour of their own.
// UIHintView serves "UICanvasHint" and "UICanvasHintTap"; UIInteractiveHintView the hint that
// AR pages put up while one of their animation states runs.
#include "app/core/BaseView.hpp"

namespace app {

class UIHintView : public BaseView {
  public:
    void LoadView() {}
    void RemoveView() {}
};

class UIInteractiveHintView : public BaseView {
  public:
    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
