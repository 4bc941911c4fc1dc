#pragma once
// Registration of device/share's types by name: the share sheet's panel component.
namespace device::share {

// Registers the module's types; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterShareSheetPanel();

} // namespace device::share
