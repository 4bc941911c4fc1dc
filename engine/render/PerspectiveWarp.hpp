#pragma once
// Draws a rectangle of a picture onto any four points of the target with a true perspective
// map (a homography), for planes seen at a slant where a single affine map bends them.
#include "engine/base/Math.hpp"
#include "engine/scene/RectTransform.hpp"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A projective map of the plane (row-major 3x3), between continuous pixel coordinates: pixel
// (i, j) covers [i, i + 1) x [j, j + 1).
struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The map taking each `from` point to its `to` point; false when three of them line up.
    static bool FromPoints(const std::array<Vec2, 4>& from, const std::array<Vec2, 4>& to,
                           Homography& out);
    Vec2 Apply(Vec2 p) const;
    Homography Inverse() const;
    Homography operator*(const Homography& o) const;
};

// How the mapped picture is laid down.
struct WarpStyle {
    float alpha = 1;             // the whole picture's opacity
    Color tint = Color::White(); // multiplies the colours (may exceed 1)
    Color add = Color::Clear();  // added to the colours where the picture covers
    float cutoff = -1;           // coverage below is dropped, above made solid; < 0: none
    bool opaque = false;         // coverage made solid
    bool wrap = false;           // the picture repeats outside its rectangle
    cairo_operator_t op = CAIRO_OPERATOR_OVER; // OVER or ADD
};

// Moves every edge of the convex polygon `by` pixels outward (each corner along the bisector of
// its two edges), so pieces of one picture laid side by side overlap along their shared edges.
void WidenConvex(std::span<Vec2> polygon, float by);

class PerspectiveWarp {
  public:
    PerspectiveWarp() = default;
    ~PerspectiveWarp();
    PerspectiveWarp(const PerspectiveWarp&) = delete;
    PerspectiveWarp& operator=(const PerspectiveWarp&) = delete;

    // `corners`: where the source rectangle's top-left, top-right, bottom-left and bottom-right
    // land, in device pixels of a target `targetSize` big.
    void Draw(cairo_t* cr, cairo_surface_t* source, Rect src, const std::array<Vec2, 4>& corners,
              Vec2 targetSize, float alpha);
    // Draws the rectangle `src` of `source` through `toTarget` (source pixels to device pixels),
    // within the convex polygon `clip` (device pixels; empty: the rectangle's own outline).
    void DrawMapped(cairo_t* cr, cairo_surface_t* source, Rect src, const Homography& toTarget,
                    std::span<const Vec2> clip, Vec2 targetSize, const WarpStyle& style);

    // Fills the convex polygon (device pixels) with one colour, antialiased, over or added.
    void FillPolygon(cairo_t* cr, std::span<const Vec2> polygon, Color color, bool additive);

  private:
    cairo_surface_t* canvas_ = nullptr; // the warped parts, at their places on the target
    std::vector<int> spanLo_, spanHi_;  // each row's pixels the shape touches
};

} // namespace engine
