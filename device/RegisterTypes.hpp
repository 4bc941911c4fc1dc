#pragma once
// The layer's entry point for registration: every type of every device module, by name.
namespace device {

// Registers the types of all device modules; repeated calls do nothing. Programs that load
// templates or binding tables call it (with the other layers' own) before making a world.
void RegisterTypes();

} // namespace device
