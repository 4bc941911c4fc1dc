#pragma once
// Registration of app/localization's types by name (components, and what else the module names
// in data).
namespace app::localization {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterLocalizationManager();
void RegisterLocalizeImage();
void RegisterLocalizeUIText();

} // namespace app::localization
