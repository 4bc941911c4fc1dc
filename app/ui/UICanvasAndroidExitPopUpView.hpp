#pragma once
// The quit question: Exit ends the application, back stays. The window rises into place when
// it opens. It does not answer the back key. Its template sets the fields below.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UICanvasAndroidExitPopUpView : public BaseView {
  public:
    engine::Ref<engine::Button> Exit;
    engine::Ref<engine::Button> back;
    engine::Ref<engine::SceneObject> panel;

    void LoadView();
    void RemoveView() {}
    void AnimateOpening();
    void OnExit();
    void OnStay();
};

} // namespace app
