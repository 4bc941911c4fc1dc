#pragma once
// The parent gate: hold the named picture for three seconds. Its template sets the fields below.
// FIXME: the parent gate's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "app/core/EventGlobal.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class UIParentGateView : public BaseView {
  public:
    EventGlobal endEvent = EventGlobal::E_UICanvasSettingsShow;
    EventGlobal endEventFalse = EventGlobal::E_UICanvasStartMenuShow;
    engine::Ref<engine::SceneObject> backgroundImage;
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> sun;
    engine::Ref<engine::Button> star;
    engine::Ref<engine::Button> moon;
    engine::Ref<engine::RectTransform> sunHolder;
    engine::Ref<engine::RectTransform> starHolder;
    engine::Ref<engine::RectTransform> moonHolder;
    float timer = 0;
    engine::Ref<engine::SceneObject> pressedStar;
    engine::Ref<engine::SceneObject> pressedSun;
    engine::Ref<engine::SceneObject> pressedMoon;
    engine::Ref<engine::SceneObject> title;
    bool IsPressed = false;

    void LoadView() {}
    void RemoveView() {}
    void onAppBackButton() {}
};

} // namespace app
