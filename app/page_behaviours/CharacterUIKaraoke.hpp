#pragma once
// Slides a song's lyrics panel in on its first frame (telling the HUD to hide its buttons) and out
// when the page's animation ends; E_UICanvasHUDShowButtons (a bool) shows or hides it between.
#include "app/core/EventDispatcher.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class CharacterUIKaraoke : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Panel;
    bool colorPanelIsShow = false;
    bool isEnd = false;

    // Called by the page's own animation when it ends: hides the panel for good.
    void EndAnimations();
    void SetHidePanel(const EventRecord& data);
    void SetHidePanelShow(bool isShow);

  protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace app
