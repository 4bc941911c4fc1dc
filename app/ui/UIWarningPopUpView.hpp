#pragma once
// The floating warning: one line in the request's colours, with its outline, that drifts up
// towards GoToPosition, fades out and then removes its whole screen. Without a request it
// stays invisible. Its template sets the fields below.
#include "app/core/BaseView.hpp"
#include "app/ui/PopUpModel.hpp"
#include "engine/base/Math.hpp"
#include "engine/scene/SceneObject.hpp"

#include <memory>

namespace app {

class UIWarningPopUpView : public BaseView {
  public:
    engine::Ref<engine::SceneObject> description;
    float AlfaSpeed = 0.35f;
    float MoveSpeed = 90;
    engine::Vec3 GoToPosition{0, 2000, 0};
    std::shared_ptr<WarningPopUpModel> m_popUpModel;
    float alfa = 1;

    void LoadView();
    void RemoveView() {}
    void InitWarningPopUp(std::shared_ptr<WarningPopUpModel> popUpModel);
    void onAppBackButton() {}

  protected:
    void Update() override;
};

} // namespace app
