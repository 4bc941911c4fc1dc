#pragma once
// What the camera view shows when no camera could be opened: the reason and how to go on with the
// book camera instead, drawn into the camera's frame so it appears wherever the feed does.
#include "engine/assets/Texture.hpp"

#include <string_view>

namespace device {

// Paints the notice over the whole frame, its text in the middle column a portrait view keeps
// of a landscape frame. Bumps the frame's version.
void DrawCameraNotice(engine::Texture& frame, std::string_view reason);

} // namespace device
