#pragma once
// Registration of app/net's types by name (components, and what else the module names in data).
namespace app::net {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterNetworkService();
void RegisterNetworkCommands();
void RegisterSendEmailCommand();
} // namespace app::net
