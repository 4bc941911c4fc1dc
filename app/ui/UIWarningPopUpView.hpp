#pragma once
// The floating warning line. Its template sets the fields below.
// FIXME: the floating warning's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/base/Math.hpp"
#include "engine/scene/SceneObject.hpp"

namespace app {

class UIWarningPopUpView : public BaseView {
  public:
    engine::Ref<engine::SceneObject> description;
    float AlfaSpeed = 0.35f;
    float MoveSpeed = 90;
    engine::Vec3 GoToPosition{0, 2000, 0};
    float alfa = 1;

    void LoadView() {}
    void RemoveView() {}
    void onAppBackButton() {}
};

} // namespace app
