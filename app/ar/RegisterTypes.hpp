#pragma once
// Registration of app/ar's types by name (components, and what else the module names in data).
namespace app::ar {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterARCameraBackground();
void RegisterARContentRoot();
void RegisterARPageScene();
void RegisterAddEasyARCommands();
void RegisterCheckARKitCanvasHudShowCommand();
void RegisterClearARContentCommand();
void RegisterEasyARCameraView();
void RegisterEasyARLoadARContentCommand();
void RegisterEasyARMarkerTargetView();
void RegisterImageTargetController();
void RegisterImageTrackerBehaviour();
void RegisterStrangeIOCEasyARImageTargetBehaviour();
void RegisterUICanvasCheckForHUDCommand();
void RegisterUICanvasHUDCommands();
void RegisterUIHUDMediator();
void RegisterUIHUDView();

} // namespace app::ar
