#pragma once
// Registration of app/photo's types by name (views, mediators, commands) and of its class-wide
// record's reset.
namespace app::photo {

// Registers the module's types; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterScreenShotView();
void RegisterScreenshotModel();
void RegisterScreenshotViewCommands();
void RegisterShareCommand();
void RegisterUISharePopUpView();

} // namespace app::photo
