#pragma once
// The loading screen shown first at start-up: starts the menu music, puts the
// Designed-for-Families notice over itself and, once the notice is closed, goes away; its
// removal brings up the camera view.
#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class UILoadingScreenView : public BaseView {
  public:
    engine::Ref<engine::Slider> loading_bar;
    engine::Ref<engine::Text> textloading;

    void LoadView();
    void RemoveView();
    // Listener of E_DesignedForFamiliesHide: the notice was closed.
    void OnDesignedForFamiliesShow(const EventRecord& eventData);
};

} // namespace app
