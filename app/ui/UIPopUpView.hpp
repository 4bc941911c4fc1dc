#pragma once
// The message pop-up in its six layouts. Its template sets the fields below.
// FIXME: the message pop-up's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class UIPopUpView : public BaseView {
  public:
    engine::Ref<engine::Text> YesButton;
    engine::Ref<engine::Text> NoButton;
    engine::Ref<engine::Text> OkButton;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> description2;
    engine::Ref<engine::Text> InputFieldText;
    engine::Ref<engine::Text> InputFieldPlaceholder;
    engine::Ref<engine::Text> error;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::SceneObject> YesButtonGO;
    engine::Ref<engine::SceneObject> NoButtonGO;
    engine::Ref<engine::SceneObject> OkButtonGO;
    engine::Ref<engine::SceneObject> CloseButtonGO;
    engine::Ref<engine::SceneObject> titleGO;
    engine::Ref<engine::SceneObject> descriptionGO;
    engine::Ref<engine::SceneObject> InputFieldTextGO;
    engine::Ref<engine::SceneObject> InputFieldPlaceholderGO;
    engine::Ref<engine::SceneObject> IconGO;
    engine::Ref<engine::SceneObject> description2GO;
    bool showHud = false;

    void LoadView() {}
    void RemoveView() {}
    void onAppBackButton() {}
};

} // namespace app
