#pragma once
// The start menu: a paged menu with the start button, links to the outside web site and
// decorative stars whose animations are phase-shifted at load. While it is up the camera looks
// for no page; leaving it for the camera view starts tracking again. Back, when no other screen
// lies over it, asks whether to quit. Its template also carries the controls to the parent
// gate, the language choice and the book pop-up.
#include "app/core/BaseView.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"

#include <vector>

namespace app {

class UIStartMenuView : public BaseView {
  public:
    // The configuration key of the address OnSite opens (OutsideLinks::ExternalSite).
    static constexpr const char* SiteSetting = "web.externalSite";

    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Button> siteButton;
    engine::Ref<engine::Button> lastSiteButton;
    std::vector<engine::Ref<engine::Animator>> animatorsPosition;
    std::vector<engine::Ref<engine::Animator>> animatorsRotation;
    std::vector<engine::Ref<engine::Animator>> animatorsScale;
    std::vector<engine::Ref<engine::SceneObject>> pages;
    std::vector<engine::Ref<engine::Button>> firstPageButtons;
    std::vector<engine::Ref<engine::Button>> seconsPageButtons;
    std::vector<engine::Ref<engine::Button>> thirtPageButtons;
    engine::Ref<engine::Button> aboutButton;

    void LoadView();
    void RemoveView();
    // Raises E_UICanvasHUDShow, then E_UICanvasStartMenuHide.
    void OnStart();
    // Opens the configured web site in the device browser.
    void OnSite();
    void SelectPage(int pageIndex);
    // Machine i of n plays "StarAnimation" from i * (100 div n) seconds.
    static void SetAnimationStartFrame(const std::vector<engine::Ref<engine::Animator>>& animators);
    void AddPagesListeners();
    // Raises E_UICanvasAndroidExitPopUpShow unless another screen lies over the menu.
    void onAppBackButton();
};

} // namespace app
