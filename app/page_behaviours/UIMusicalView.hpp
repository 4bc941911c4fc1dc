#pragma once
// The panel of a musical-toy page: slides in after a delay, ends the page's animation (its end
// trigger) on the finish button or after a time without any press. E_UICanvasHUDShowButtons
// (a bool) slides it out and in again meanwhile.
#include "app/core/EventDispatcher.hpp"
#include "app/page_behaviours/UIMusicalButtonView.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Button.hpp"

#include <limits>
#include <string>
#include <vector>

namespace app {

class UIMusicalView : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    std::string endTriggerName = "End";
    engine::Ref<engine::Button> finishButton;
    std::vector<engine::Ref<UIMusicalButtonView>> musicalButtons;
    float noActionCloseDelay = 0;
    engine::Ref<engine::SceneObject> buttonsPanel;
    float showPanelDelay = 0;
    float lastClickTime = std::numeric_limits<float>::max();
    bool colorPanelIsShow = false;

    void OnFinish();
    void HidePanel();
    void SetHidePanel(const EventRecord& data);

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine WaitAndShow(float delay);
    void SetEndTrigger();
    float Now() const;

    std::vector<engine::Connection> connections_;
    bool ended_ = false;
};

} // namespace app
