#pragma once
// Registration of engine/physics's types by name (the colliders).
namespace engine::physics {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterColliders();

} // namespace engine::physics
