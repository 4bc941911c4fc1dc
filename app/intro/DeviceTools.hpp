#pragma once
// Device-kind checks: whether the application runs on a touch device (the gesture recogniser
// then reads touches instead of the mouse) and relative screen rectangles in pixels.
#include "engine/input/Input.hpp"
#include "engine/scene/RectTransform.hpp"

namespace app {

class DeviceTools {
  public:
    // True on a touch device. The desktop starts as a mouse device and becomes a touch device
    // the first time a touch arrives (WatchInput), or when told so.
    static bool isDevice() { return touchDevice; }
    static void SetTouchDevice(bool on) { touchDevice = on; }
    // Turns the device into a touch device when the input sees its first touch.
    // NOTE: inline, like isDevice, so the gesture recogniser in the core needs no link to here.
    static void WatchInput(engine::Input& input) {
        if (input.TouchScreenSeen()) {
            touchDevice = true;
        }
        input.SetTouchSeenHandler([] { touchDevice = true; });
    }

    // With W and H the screen size in pixels: ((W-1)*left, (H-1)*top, (W-1)*width, (H-1)*height).
    static engine::Rect ScreenRect(float left, float top, float width, float height);

  private:
    static inline bool touchDevice = false;
};

} // namespace app
