#include "engine/render/PerspectiveWarp.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int Fixed(float v) {
    return static_cast<int>(std::lround(std::max(v, 0.0f) * 256));
}

// Cut-out, tint and emission over premultiplied pixels in place.
void Shade(uint32_t* px, size_t n, const WarpStyle& s) {
    const bool solidify = s.opaque || s.cutoff >= 0;
    const int cut = s.cutoff >= 0 ? static_cast<int>(std::lround(s.cutoff * 255)) : 0;
    const int tr = Fixed(s.tint.r), tg = Fixed(s.tint.g), tb = Fixed(s.tint.b);
    const int ar = Fixed(s.add.r), ag = Fixed(s.add.g), ab = Fixed(s.add.b);
    const bool tinted = tr != 256 || tg != 256 || tb != 256;
    const bool adds = ar != 0 || ag != 0 || ab != 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = px[i];
        int a = static_cast<int>(p >> 24), r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (solidify) {
            if (a == 0 || a < cut) {
                px[i] = 0;
                continue;
            }
            if (a < 255) {
                r = r * 255 / a;
                g = g * 255 / a;
                b = b * 255 / a;
                a = 255;
            }
        }
        if (tinted) {
            r = (r * tr) >> 8;
            g = (g * tg) >> 8;
            b = (b * tb) >> 8;
        }
        if (adds) {
            r += (ar * a) >> 8;
            g += (ag * a) >> 8;
            b += (ab * a) >> 8;
        }
        px[i] = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(std::min(r, 255)) << 16) |
                (static_cast<uint32_t>(std::min(g, 255)) << 8) |
                static_cast<uint32_t>(std::min(b, 255));
    }
}

bool NeedsShading(const WarpStyle& s) {
    return s.opaque || s.cutoff >= 0 || s.tint.r != 1 || s.tint.g != 1 || s.tint.b != 1 ||
           s.add.r != 0 || s.add.g != 0 || s.add.b != 0;
}

} // namespace

bool Homography::FromPoints(const std::array<Vec2, 4>& from, const std::array<Vec2, 4>& to,
                            Homography& out) {
    // Eight equations in h0..h7 (h8 = 1), solved by elimination with partial pivoting.
    double a[8][9];
    for (size_t i = 0; i < 4; ++i) {
        double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
        double* r0 = a[2 * i];
        double* r1 = a[2 * i + 1];
        const double e0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double e1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::copy(e0, e0 + 9, r0);
        std::copy(e1, e1 + 9, r1);
    }
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        if (std::fabs(a[pivot][c]) < 1e-12) {
            return false;
        }
        if (pivot != c) {
            std::swap(a[pivot], a[c]);
        }
        for (int r = 0; r < 8; ++r) {
            if (r != c) {
                double k = a[r][c] / a[c][c];
                for (int k2 = c; k2 < 9; ++k2) {
                    a[r][k2] -= k * a[c][k2];
                }
            }
        }
    }
    for (int i = 0; i < 8; ++i) {
        out.m[static_cast<size_t>(i)] = a[i][8] / a[i][i];
    }
    out.m[8] = 1;
    return std::isfinite(out.m[0]) && std::isfinite(out.m[7]);
}

Vec2 Homography::Apply(Vec2 p) const {
    double x = m[0] * p.x + m[1] * p.y + m[2];
    double y = m[3] * p.x + m[4] * p.y + m[5];
    double w = m[6] * p.x + m[7] * p.y + m[8];
    return {static_cast<float>(x / w), static_cast<float>(y / w)};
}

Homography Homography::Inverse() const {
    const auto& a = m;
    double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8],
           c02 = a[3] * a[7] - a[4] * a[6];
    double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (det == 0) {
        return {};
    }
    Homography r;
    r.m = {c00 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
           c01 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
           c02 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
    return r;
}

Homography Homography::operator*(const Homography& o) const {
    Homography r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) {
                s += m[static_cast<size_t>(i * 3 + k)] * o.m[static_cast<size_t>(k * 3 + j)];
            }
            r.m[static_cast<size_t>(i * 3 + j)] = s;
        }
    }
    return r;
}

void PerspectiveWarp::Draw(cairo_t* cr, cairo_surface_t* source, Rect src,
                           const std::array<Vec2, 4>& corners, Vec2 targetSize, float alpha) {
    const std::array<Vec2, 4> from{Vec2{src.x, src.y}, Vec2{src.x + src.width, src.y},
                                   Vec2{src.x, src.y + src.height},
                                   Vec2{src.x + src.width, src.y + src.height}};
    Homography h;
    if (!Homography::FromPoints(from, corners, h)) {
        return;
    }
    WarpStyle style;
    style.alpha = alpha;
    // NOTE: cut along the corners, so the edge is as sharp as the target's pixels however few
    // texels the picture has.
    const std::array<Vec2, 4> outline{corners[0], corners[1], corners[3], corners[2]};
    DrawMapped(cr, source, src, h, outline, targetSize, style);
}

void PerspectiveWarp::DrawMapped(cairo_t* cr, cairo_surface_t* source, Rect src,
                                 const Homography& toTarget, std::span<const Vec2> clip,
                                 Vec2 targetSize, const WarpStyle& style) {
    cairo_surface_flush(source);
    int sx = std::clamp(static_cast<int>(src.x), 0, cairo_image_surface_get_width(source));
    int sy = std::clamp(static_cast<int>(src.y), 0, cairo_image_surface_get_height(source));
    int sw = std::min(static_cast<int>(src.width), cairo_image_surface_get_width(source) - sx);
    int sh = std::min(static_cast<int>(src.height), cairo_image_surface_get_height(source) - sy);
    if (sw <= 0 || sh <= 0) {
        return;
    }
    std::array<Vec2, 4> outline{};
    if (clip.empty()) {
        outline = {toTarget.Apply({static_cast<float>(sx), static_cast<float>(sy)}),
                   toTarget.Apply({static_cast<float>(sx + sw), static_cast<float>(sy)}),
                   toTarget.Apply({static_cast<float>(sx + sw), static_cast<float>(sy + sh)}),
                   toTarget.Apply({static_cast<float>(sx), static_cast<float>(sy + sh)})};
    }
    std::span<const Vec2> shape = clip.empty() ? std::span<const Vec2>(outline) : clip;
    float x0 = targetSize.x, y0 = targetSize.y, x1 = 0, y1 = 0;
    for (const Vec2& c : shape) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    int bx = std::max(0, static_cast<int>(std::floor(x0)));
    int by = std::max(0, static_cast<int>(std::floor(y0)));
    int bw = std::min(static_cast<int>(targetSize.x), static_cast<int>(std::ceil(x1))) - bx;
    int bh = std::min(static_cast<int>(targetSize.y), static_cast<int>(std::ceil(y1))) - by;
    if (bw <= 0 || bh <= 0) {
        return;
    }
    cv::Mat whole(cairo_image_surface_get_height(source), cairo_image_surface_get_width(source),
                  CV_8UC4, cairo_image_surface_get_data(source),
                  static_cast<size_t>(cairo_image_surface_get_stride(source)));
    cv::Mat part = whole(cv::Rect(sx, sy, sw, sh));

    // Device pixel centres of the box to source pixel centres of the part.
    Homography toBox, fromPart;
    toBox.m = {1, 0, bx + 0.5, 0, 1, by + 0.5, 0, 0, 1};
    fromPart.m = {1, 0, -sx - 0.5, 0, 1, -sy - 0.5, 0, 0, 1};
    Homography back = fromPart * toTarget.Inverse() * toBox;
    cv::Matx33d map(back.m.data());

    size_t need = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    if (scratch_.size() < need) {
        scratch_.resize(need);
    }
    cv::Mat out(bh, bw, CV_8UC4, scratch_.data());
    // NOTE: premultiplied pixels interpolate correctly. Without a clip the picture's own edge
    // fades to transparent; with one, the clip makes the edge and the picture's border pixels
    // reach it.
    int border = style.wrap     ? cv::BORDER_WRAP
                 : clip.empty() ? cv::BORDER_CONSTANT
                                : cv::BORDER_REPLICATE;
    cv::warpPerspective(part, out, map, out.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, border,
                        cv::Scalar(0, 0, 0, 0));
    if (NeedsShading(style)) {
        Shade(scratch_.data(), need, style);
    }

    cairo_surface_t* warped = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(scratch_.data()), CAIRO_FORMAT_ARGB32, bw, bh, bw * 4);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (!clip.empty()) {
        cairo_new_path(cr);
        for (size_t i = 0; i < clip.size(); ++i) {
            (i == 0 ? cairo_move_to : cairo_line_to)(cr, clip[i].x, clip[i].y);
        }
        cairo_close_path(cr);
        cairo_clip(cr);
    }
    cairo_set_operator(cr, style.op);
    cairo_set_source_surface(cr, warped, bx, by);
    cairo_paint_with_alpha(cr, style.alpha);
    cairo_restore(cr);
    cairo_surface_destroy(warped);
}

} // namespace engine
