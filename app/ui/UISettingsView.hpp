#pragma once
// The adults' corner: the sound switch and the links. Its template sets the fields below.
// FIXME: the settings's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

namespace app {

class UISettingsView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> email;
    engine::Ref<engine::Button> www;
    engine::Ref<engine::Button> rateUS;
    engine::Ref<engine::Button> credits;
    engine::Ref<engine::Button> privacy;
    engine::Ref<engine::Toggle> musicButton;
    engine::Ref<engine::SceneObject> toggleOnObject;
    engine::Ref<engine::SceneObject> toggleOffObject;

    void LoadView() {}
    void RemoveView() {}
    void OnBack() {}
    void onAppBackButton() {}
};

} // namespace app
