#pragma once
// Lays flat pictures onto a bent page plane: the picture is cut into cells across the bend (only
// its bent part, and only as finely as keeps each cell's chord within a fraction of a pixel of
// the curve), and each cell goes down through its own projective map from where the bend puts
// its corners. Scratch is kept from call to call, so a steady frame makes none.
#include "engine/base/Math.hpp"
#include "engine/render/PerspectiveWarp.hpp"

#include <array>
#include <vector>

namespace engine {

class PagePlane;
struct PaperBend;

// Picture pixels (u, v) to a plane's local space, projective: rows x, y, z, w of (u, v, 1).
struct PlaneMap {
    std::array<double, 12> m{};

    // origin + u du + v dv.
    static PlaneMap Affine(Vec3 origin, Vec3 du, Vec3 dv);
    // (x, y) = h(u, v) on the plane itself (z = 0).
    static PlaneMap OnPlane(const Homography& h);
    // The rectangle `src` of a picture laid on the rectangle `r` of an object's x-y plane (y up;
    // flips mirror it), through `toPlane` (the object's local space to the plane's).
    static PlaneMap OfRect(const Mat4& toPlane, Rect src, Rect r, bool flipX, bool flipY);
    Vec3 Apply(double u, double v) const;
};

class BentWarp {
  public:
    explicit BentWarp(PerspectiveWarp& warp) : warp_(warp) {}
    BentWarp(const BentWarp&) = delete;
    BentWarp& operator=(const BentWarp&) = delete;

    // The camera picture the cells go into.
    void SetView(const Mat4& worldToCamera, float focal, float cx, float cy, float near, Vec2 size);
    // Whether the bend moves any of the picture's rectangle `src`: part of it lies past the bend,
    // or the thing it belongs to stands `anchor` past it (PaperBend::Apply).
    static bool Reaches(const PaperBend& bend, const PlaneMap& map, Rect src, float anchor);
    // Draws the part `area` of the picture (its rectangle `src` of `source`, repeated when the
    // style wraps) laid through `map` on `plane` and its bend, as a thing standing `anchor` past
    // the bend's start; nothing when part of it lies behind the camera.
    void Draw(cairo_t* cr, cairo_surface_t* source, Rect src, Rect area, const PlaneMap& map,
              const PagePlane& plane, float anchor, const WarpStyle& style);

  private:
    // Cuts across [a, b] of a picture axis along which the bend's distance goes from `da` to
    // `db`: at the bend's start, and `cells` even steps over the bent part.
    void CutAxis(std::vector<double>& cuts, double a, double b, double da, double db, int cells);

    PerspectiveWarp& warp_;
    Mat4 worldToCamera_;
    float focal_ = 1, cx_ = 0, cy_ = 0, near_ = 0.01f;
    Vec2 size_;
    std::vector<double> cutsU_, cutsV_;
    std::vector<Vec2> grid_; // device positions of the cuts' crossings, row by row
};

} // namespace engine
