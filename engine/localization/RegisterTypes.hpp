#pragma once
// Registration of engine/localization's types by name (components, and what else the module
// names in data).
namespace engine::localization {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterLocalizedText();

} // namespace engine::localization
