/*
 * Draws a flat picture onto a page that bends, as a set of small cells that are each flat.
 * PlaneMap takes picture pixels to points on the page, PaperBend moves those points, and the view
 * given to SetView projects them to device positions. Draw first measures how far the picture's
 * corners lie past the bend, and from that picks the cuts along each picture axis. It then
 * projects all the crossings and hands each cell to the perspective warp with its own homography.
 * SetView must come before Draw, and the cuts and grid are members overwritten by each call.
 */
#include "engine/render/BentWarp.hpp"

#include "engine/render/PagePlane.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double Tolerance = 0.25; // pixels a cell's chord may stray from the curve
constexpr int MaxCells = 64;       // cells along one axis of a picture, at most
// NOTE: neighbouring cells overlap by this much, so their shared edges show no hairline of what
// lies behind (as the faces of a solid do); added pictures meet exactly instead.
constexpr float Widen = 0.35f;

} // namespace

PlaneMap PlaneMap::Affine(Vec3 origin, Vec3 du, Vec3 dv) {
    return {{du.x, dv.x, origin.x, du.y, dv.y, origin.y, du.z, dv.z, origin.z, 0, 0, 1}};
}

// The homography's third row becomes the w row, and z stays 0 as the picture lies in the plane.
PlaneMap PlaneMap::OnPlane(const Homography& h) {
    const auto& a = h.m;
    return {{a[0], a[1], a[2], a[3], a[4], a[5], 0, 0, 0, a[6], a[7], a[8]}};
}

PlaneMap PlaneMap::OfRect(const Mat4& toPlane, Rect src, Rect r, bool flipX, bool flipY) {
    // Picture x runs right (left when flipped), picture y down (up when flipped).
    const float ku = (flipX ? -r.width : r.width) / src.width;
    const float kv = (flipY ? r.height : -r.height) / src.height;
    const Vec3 start{flipX ? r.x + r.width : r.x, flipY ? r.y : r.y + r.height, 0};
    // Steps back by the offset of src, so that its own corner, not pixel (0, 0), lands on start.
    const Vec3 origin = start - Vec3{ku * src.x, kv * src.y, 0};
    return Affine(toPlane.MultiplyPoint(origin), toPlane.MultiplyVector({ku, 0, 0}),
                  toPlane.MultiplyVector({0, kv, 0}));
}

Vec3 PlaneMap::Apply(double u, double v) const {
    const double w = m[9] * u + m[10] * v + m[11];
    // Where w is 0 the point has no finite place; the result is then the origin instead of
    // infinities or NaN.
    const double k = w != 0 ? 1 / w : 0;
    return {static_cast<float>((m[0] * u + m[1] * v + m[2]) * k),
            static_cast<float>((m[3] * u + m[4] * v + m[5]) * k),
            static_cast<float>((m[6] * u + m[7] * v + m[8]) * k)};
}

void BentWarp::SetView(const Mat4& worldToCamera, float focal, float cx, float cy, float near,
                       Vec2 size) {
    worldToCamera_ = worldToCamera;
    focal_ = focal;
    cx_ = cx;
    cy_ = cy;
    near_ = near;
    size_ = size;
}

bool BentWarp::Reaches(const PaperBend& bend, const PlaneMap& map, Rect src, float anchor) {
    if (bend.Flat()) {
        return false;
    }
    if (anchor > 0) {
        return true;
    }
    const double u[2] = {src.x, src.x + src.width}, v[2] = {src.y, src.y + src.height};
    for (double uu : u) {
        for (double vv : v) {
            if (bend.Past(map.Apply(uu, vv)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// For a = 0, b = 100, da = -1, db = 3 the bend starts at lo = 100 * 1 / 4 = 25, and 3 cells give
// the cuts 0, 25, 50, 75, 100. The flat stretch stays one cell, since no curve needs following
// there. When the distance falls instead, hi marks the bend's start and the flat cell comes last.
void BentWarp::CutAxis(std::vector<double>& cuts, double a, double b, double da, double db,
                       int cells) {
    cuts.clear();
    double lo = a, hi = b; // the bent part
    if (da <= 0 && db > da) {
        lo = a + (b - a) * -da / (db - da);
    } else if (db <= 0 && da > db) {
        hi = a + (b - a) * da / (da - db);
    }
    cuts.push_back(a);
    if (lo > a) {
        cuts.push_back(lo);
    }
    for (int i = 1; i <= cells; ++i) {
        cuts.push_back(lo + (hi - lo) * i / cells);
    }
    if (hi < b) {
        cuts.push_back(b);
    }
}

void BentWarp::Draw(cairo_t* cr, cairo_surface_t* source, Rect src, Rect area, const PlaneMap& map,
                    const PagePlane& plane, float anchor, const WarpStyle& style) {
    const PaperBend& bend = plane.bend;
    const Mat4 toCamera = worldToCamera_ * plane.GetTransform().LocalToWorld();
    const double u0 = area.x, u1 = area.x + area.width, v0 = area.y, v1 = area.y + area.height;
    const Vec3 corner[4] = {map.Apply(u0, v0), map.Apply(u1, v0), map.Apply(u0, v1),
                            map.Apply(u1, v1)};
    double d[4], zNear = 1e30;
    for (int i = 0; i < 4; ++i) {
        d[i] = bend.Past(corner[i]);
        zNear = std::min(
            zNear, static_cast<double>(toCamera.MultiplyPoint(bend.Apply(corner[i], anchor)).z));
    }
    const double kMost = std::fabs(bend.curvature);
    // Any bent corner nearer than the near plane drops the whole picture. Past this point zNear
    // can serve as a divisor.
    if (zNear < near_) {
        return;
    }
    const double dMost = std::max({d[0], d[1], d[2], d[3]});
    const double dLeast = std::min({d[0], d[1], d[2], d[3]});
    // The range of distances on the bent side only: corners from -2 to 3 give 3, corners from 1 to
    // 3 give 2, and none past the bend gives 0 or less.
    const double bentSpan = dMost - std::max(dLeast, 0.0);
    // Pixels a local unit near the bend: the sagitta of a cell s long is s^2 k / 8.
    const Vec3 along = toCamera.MultiplyVector({bend.direction.x, bend.direction.y, 0});
    // Taken at the nearest corner, where a unit covers the most pixels of the four.
    const double perUnit = focal_ * along.Length() / zNear;
    // Solves s^2 k / 8 * perUnit = Tolerance for s. With k = 2 and perUnit = 100 the step is
    // sqrt(2 / 200) = 0.1, so a bent span of 0.55 needs 6 cells. The lower bound keeps a curvature
    // of 0 from dividing by zero.
    const double step = std::sqrt(8 * Tolerance / std::max(kMost * perUnit, 1e-12));
    const int cells = std::clamp(static_cast<int>(std::ceil(bentSpan / step)), 1, MaxCells);
    // How much the distance past the bend changes across the picture in u and in v, averaged over
    // opposite edges. Distances 0, 4, 0, 4 give gu = 4 and gv = 0, so cuts along u alone are
    // enough.
    const double gu = (d[1] - d[0] + d[3] - d[2]) / 2, gv = (d[2] - d[0] + d[3] - d[1]) / 2;
    if (bentSpan <= 0) {
        // Wholly on the flat part, leaning with the bent part its thing stands on: one cell.
        cutsU_ = {u0, u1};
        cutsV_ = {v0, v1};
    } else if (std::fabs(gv) <= 0.01 * std::fabs(gu)) {
        CutAxis(cutsU_, u0, u1, (d[0] + d[2]) / 2, (d[1] + d[3]) / 2, cells);
        cutsV_ = {v0, v1};
    } else if (std::fabs(gu) <= 0.01 * std::fabs(gv)) {
        cutsU_ = {u0, u1};
        CutAxis(cutsV_, v0, v1, (d[0] + d[1]) / 2, (d[2] + d[3]) / 2, cells);
    } else {
        // The bend runs across the picture at a slant: an even grid, as fine as it needs to be.
        const double spacing = bentSpan / cells;
        const int nu =
            std::clamp(static_cast<int>(std::ceil(std::fabs(gu) / spacing)), 1, MaxCells);
        const int nv =
            std::clamp(static_cast<int>(std::ceil(std::fabs(gv) / spacing)), 1, MaxCells);
        cutsU_.clear();
        cutsV_.clear();
        for (int i = 0; i <= nu; ++i) {
            cutsU_.push_back(u0 + (u1 - u0) * i / nu);
        }
        for (int j = 0; j <= nv; ++j) {
            cutsV_.push_back(v0 + (v1 - v0) * j / nv);
        }
    }
    const size_t nu = cutsU_.size(), nv = cutsV_.size();
    grid_.resize(nu * nv);
    for (size_t j = 0; j < nv; ++j) {
        for (size_t i = 0; i < nu; ++i) {
            Vec3 c = toCamera.MultiplyPoint(bend.Apply(map.Apply(cutsU_[i], cutsV_[j]), anchor));
            // The corners passed, but a crossing between them may still come too near. All
            // crossings are projected before anything is drawn, so the picture appears whole or
            // not at all.
            if (c.z < near_) {
                return;
            }
            grid_[j * nu + i] = {cx_ + focal_ * c.x / c.z, cy_ - focal_ * c.y / c.z};
        }
    }
    const bool widen = style.op != CAIRO_OPERATOR_ADD;
    for (size_t j = 0; j + 1 < nv; ++j) {
        for (size_t i = 0; i + 1 < nu; ++i) {
            const auto fu = static_cast<float>(cutsU_[i]), fu1 = static_cast<float>(cutsU_[i + 1]);
            const auto fv = static_cast<float>(cutsV_[j]), fv1 = static_cast<float>(cutsV_[j + 1]);
            const std::array<Vec2, 4> to{grid_[j * nu + i], grid_[j * nu + i + 1],
                                         grid_[(j + 1) * nu + i], grid_[(j + 1) * nu + i + 1]};
            Homography h;
            // A cell whose corners allow no mapping is left out and the others are still drawn.
            if (!Homography::FromPoints(
                    {Vec2{fu, fv}, Vec2{fu1, fv}, Vec2{fu, fv1}, Vec2{fu1, fv1}}, to, h)) {
                continue;
            }
            // The grid gives corners row by row; swapping the last two walks round the cell, as
            // the outline would otherwise cross itself.
            std::array<Vec2, 4> outline{to[0], to[1], to[3], to[2]};
            if (widen) {
                // Only the outline grows. The homography is already fitted to the exact corners,
                // so the picture itself does not shift.
                WidenConvex(outline, Widen);
            }
            warp_.DrawMapped(cr, source, src, h, outline, size_, style);
        }
    }
}

} // namespace engine
