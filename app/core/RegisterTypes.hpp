#pragma once
// Registration of app/core's types by name (components, and what else the module names in data).
namespace app::core {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterCoroutineWorker();
void RegisterMainContextRoot();
void RegisterMainContextView();
void RegisterStartupCommands();

} // namespace app::core
