/*
 * Registers the module's types through one function that callers may call repeatedly. The core and
 * ui registrations run first, then one function per type of this module.
 */
#include "app/page_behaviours/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"
#include "app/ui/RegisterTypes.hpp"

namespace app::page_behaviours {

void RegisterTypes() {
    // The initialiser of a function-local static runs on the first call, and concurrent callers
    // wait for it. The value true exists just to give the static something to hold. A function
    // called from here must not call RegisterTypes again: re-entering the initialisation is
    // undefined behaviour.
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        ui::RegisterTypes();
        RegisterCharacterUIKaraoke();
        RegisterKaraokeText();
        RegisterTimerKaraoke();
        RegisterUIMusicalButtonView();
        RegisterUIMusicalView();
        RegisterAnimationRelays();
        RegisterAnimationAction();
        RegisterGoodJobAnim();
        RegisterTapAnimation();
        RegisterHitToAnimator();
        RegisterFinishButtonTrigger();
        RegisterSantaGame();
        RegisterMeshokBehaviour();
        RegisterParticleLightMusicController();
        RegisterFloorLight();
        RegisterFXActivator();
        RegisterVFXController();
        RegisterVFXMaterialChenger();
        RegisterVFXSceneLightController();
        RegisterLightCookieScaler();
        RegisterCloud();
        RegisterEye();
        RegisterParallaxComponent();
        RegisterDisapireController();
        RegisterCoverReplacementBehaviour();
        RegisterCameraLerp();
        return true;
    }();
}

} // namespace app::page_behaviours
