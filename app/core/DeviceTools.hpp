#pragma once
// Device-kind checks: whether the application runs on a touch device (the gesture recogniser
// then reads touches instead of the mouse) and relative screen rectangles in pixels.
#include "engine/scene/RectTransform.hpp"

namespace app {

class DeviceTools {
  public:
    // True on a touch device, as the current world's device record knows it: the desktop starts
    // as a mouse device and becomes a touch device at its first touch.
    static bool isDevice();

    // With W and H the screen size in pixels: ((W-1)*left, (H-1)*top, (W-1)*width, (H-1)*height).
    static engine::Rect ScreenRect(float left, float top, float width, float height);
};

} // namespace app
