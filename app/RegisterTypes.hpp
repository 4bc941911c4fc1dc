#pragma once
// The layer's entry point for registration: every type of every app module, by name.
namespace app {

// Registers the types of all app modules; repeated calls do nothing. Programs that load
// templates or binding tables call it (with the other layers' own) before making a world.
void RegisterTypes();

} // namespace app
