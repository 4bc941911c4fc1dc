#pragma once
// Registration of engine/video's types by name.
namespace engine::video {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterVideoPlayer();

} // namespace engine::video
