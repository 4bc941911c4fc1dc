#pragma once
// The instructions: pages the reader turns by swiping or with the page toggles; closing them
// starts image tracking.
#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/base/Math.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

#include <cstdint>
#include <vector>

namespace app {

class UICanvasInstructionsView : public BaseView {
  public:
    std::vector<engine::Ref<engine::SceneObject>> _containers;
    std::vector<engine::Ref<engine::Toggle>> _toggles;
    engine::Ref<engine::Button> _backButton;
    int32_t _currentIndex = 0;
    engine::Vec3 _startSwipePos{};
    float _minSwipeDistance = 10;

    void LoadView();
    void RemoveView();
    // Listener of E_Swipe (a SwipeModel).
    void OnSwipe(const EventRecord& eventData);
    void OnButtonBackClick();
    void OnClickToggle(int index);
    // Shows page nextIndex in place of currentIndex; out-of-range targets change nothing.
    void SetContainerVisible(int currentIndex, int nextIndex);
    void DisableAllContainers();

  private:
    engine::SceneObject* Page(int index) const;
    engine::Toggle* ToggleAt(int index) const;
};

} // namespace app
