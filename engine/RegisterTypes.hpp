#pragma once
// The layer's entry point for registration: every type of every engine module, by name.
namespace engine {

// Registers the types of all engine modules; repeated calls do nothing. Programs that load
// templates or binding tables call it (with the other layers' own) before making a world.
void RegisterTypes();

} // namespace engine
