#pragma once
// Registration of app/page_behaviours' types by name (the components page templates carry).
namespace app::page_behaviours {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterCharacterUIKaraoke();
void RegisterKaraokeText();
void RegisterTimerKaraoke();
void RegisterUIMusicalButtonView();
void RegisterUIMusicalView();
void RegisterAnimationRelays();
void RegisterAnimationAction();
void RegisterGoodJobAnim();
void RegisterTapAnimation();
void RegisterHitToAnimator();
void RegisterFinishButtonTrigger();
void RegisterSantaGame();
void RegisterMeshokBehaviour();
void RegisterParticleLightMusicController();
void RegisterFloorLight();
void RegisterFXActivator();
void RegisterVFXController();
void RegisterVFXMaterialChenger();
void RegisterVFXSceneLightController();
void RegisterLightCookieScaler();
void RegisterCloud();
void RegisterEye();
void RegisterParallaxComponent();
void RegisterDisapireController();
void RegisterCoverReplacementBehaviour();
void RegisterCameraLerp();

} // namespace app::page_behaviours
