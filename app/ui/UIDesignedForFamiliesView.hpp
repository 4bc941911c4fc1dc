#pragma once
// The Designed-for-Families notice shown over the loading screen at start-up; closing it lets
// the loading screen hand over to the camera view.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIDesignedForFamiliesView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;

    void LoadView();
    void RemoveView() {}
    // Raises E_DesignedForFamiliesHide (no sound).
    void OnBack();
};

} // namespace app
