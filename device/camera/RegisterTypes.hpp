#pragma once
// Registration of device/camera's types by name (components, and what else the module names in
// data).
namespace device::camera {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterCameraFeed();

} // namespace device::camera
