#pragma once
// The quit question. Its template sets the fields below.
// FIXME: the exit pop-up's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UICanvasAndroidExitPopUpView : public BaseView {
  public:
    engine::Ref<engine::Button> Exit;
    engine::Ref<engine::Button> back;
    engine::Ref<engine::SceneObject> panel;

    void LoadView() {}
    void RemoveView() {}
};

} // namespace app
