#pragma once
// The lens of a camera as a pinhole model: focal lengths and principal point in pixels. Camera
// space is x right, y down, z forward (the view direction), as image pixels run.
#include <cmath>

namespace device {

struct CameraLens {
    float fx = 0, fy = 0; // focal lengths, pixels
    float cx = 0, cy = 0; // principal point, pixels
    int width = 0, height = 0;

    // Square pixels, centred principal point, the given horizontal field of view.
    static CameraLens FromFieldOfView(int width, int height, float horizontalDegrees) {
        float f = 0.5f * static_cast<float>(width) /
                  std::tan(0.5f * horizontalDegrees * 3.14159265358979f / 180.0f);
        return {f,     f,     0.5f * static_cast<float>(width), 0.5f * static_cast<float>(height),
                width, height};
    }
    // Vertical field of view in degrees (what a render camera needs to match the picture).
    float VerticalFieldOfView() const {
        return fy > 0 ? 2.0f * std::atan(0.5f * static_cast<float>(height) / fy) * 180.0f /
                            3.14159265358979f
                      : 0.0f;
    }
};

} // namespace device
