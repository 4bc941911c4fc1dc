#pragma once
// Draws a rectangle of a picture onto any four points of the target with a true perspective
// map (a homography), for planes seen at a slant where a single affine map bends them.
#include "engine/base/Math.hpp"
#include "engine/scene/RectTransform.hpp"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class PerspectiveWarp {
  public:
    // `corners`: where the source rectangle's top-left, top-right, bottom-left and bottom-right
    // land, in device pixels of a target `targetSize` big.
    void Draw(cairo_t* cr, cairo_surface_t* source, Rect src, const std::array<Vec2, 4>& corners,
              Vec2 targetSize, float alpha);

  private:
    std::vector<uint32_t> scratch_; // the warped part, reused from frame to frame
};

} // namespace engine
