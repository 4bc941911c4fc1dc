#pragma once
// Registration of engine/render's types by name (components, and what else the module names in
// data).
namespace engine::render {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterCamera();
void RegisterDrawables();
void RegisterLight();
void RegisterMeshRenderer();
void RegisterPagePlane();
void RegisterParticleSystem();
void RegisterProjector();
void RegisterSceneAssets();

} // namespace engine::render
