#include "engine/render/PerspectiveWarp.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

namespace engine {
namespace {

int Fixed(float v) {
    return static_cast<int>(std::lround(std::max(v, 0.0f) * 256));
}

// Cut-out, tint and emission over premultiplied pixels in place.
void ShadeRow(uint32_t* px, size_t n, const WarpStyle& s) {
    const bool solidify = s.opaque || s.cutoff >= 0;
    const int cut = s.cutoff >= 0 ? static_cast<int>(std::lround(s.cutoff * 255)) : 0;
    const int tr = Fixed(s.tint.r), tg = Fixed(s.tint.g), tb = Fixed(s.tint.b);
    const int ar = Fixed(s.add.r), ag = Fixed(s.add.g), ab = Fixed(s.add.b);
    const bool tinted = tr != 256 || tg != 256 || tb != 256;
    const bool adds = ar != 0 || ag != 0 || ab != 0;
    const int fade = Fixed(std::clamp(s.alpha, 0.0f, 1.0f));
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
        if (fade != 256) {
            a = (a * fade) >> 8;
            r = (r * fade) >> 8;
            g = (g * fade) >> 8;
            b = (b * fade) >> 8;
        }
        px[i] = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(std::min(r, 255)) << 16) |
                (static_cast<uint32_t>(std::min(g, 255)) << 8) |
                static_cast<uint32_t>(std::min(b, 255));
    }
}

enum class Border { Transparent, Replicate, Wrap };

// Two channels of a premultiplied pixel at once: (a (256 - w) + b w) / 256.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// a + b per channel, each held at 255.
inline uint32_t AddHeld(uint32_t a, uint32_t b) {
    uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
    ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

struct Picture {
    const uint32_t* pixels; // the part's first pixel
    int stride;             // in pixels
    int width, height;
};

template <Border B> inline uint32_t Texel(const Picture& p, int x, int y) {
    if constexpr (B == Border::Transparent) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
            return 0;
        }
    } else if constexpr (B == Border::Replicate) {
        x = std::clamp(x, 0, p.width - 1);
        y = std::clamp(y, 0, p.height - 1);
    } else {
        x %= p.width;
        y %= p.height;
        x += x < 0 ? p.width : 0;
        y += y < 0 ? p.height : 0;
    }
    return p.pixels[static_cast<ptrdiff_t>(y) * p.stride + x];
}

// The bilinear mix of the four texels around (ix + wx / 256, iy + wy / 256).
template <Border B>
inline uint32_t Sample(const Picture& p, int ix, int iy, uint32_t wx, uint32_t wy, bool inside) {
    uint32_t t00, t01, t10, t11;
    if (inside) {
        const uint32_t* q = p.pixels + static_cast<ptrdiff_t>(iy) * p.stride + ix;
        t00 = q[0];
        t01 = q[1];
        t10 = q[p.stride];
        t11 = q[p.stride + 1];
    } else {
        t00 = Texel<B>(p, ix, iy);
        t01 = Texel<B>(p, ix + 1, iy);
        t10 = Texel<B>(p, ix, iy + 1);
        t11 = Texel<B>(p, ix + 1, iy + 1);
    }
#if defined(__SSE2__)
    // Eight 16-bit lanes: the two texels of a row side by side, down then across.
    const __m128i zero = _mm_setzero_si128();
    __m128i top =
        _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(t01) << 32 | t00), zero);
    __m128i bottom =
        _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(t11) << 32 | t10), zero);
    __m128i down = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - wy))),
                      _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy)))),
        8);
    __m128i right = _mm_unpackhi_epi64(down, down);
    __m128i mixed = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(down, _mm_set1_epi16(static_cast<short>(256 - wx))),
                      _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(wx)))),
        8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
#else
    return Mix(Mix(t00, t01, wx), Mix(t10, t11, wx), wy);
#endif
}

// Fills `out` (bw pixels a row) between each row's span with the picture seen through `m`
// (output pixel centre to picture pixel centre), bilinear; the rest of each row is cleared.
// NOTE: the map is taken exactly every Chunk pixels and followed in fixed point between: over so
// few pixels a plane's perspective bends the map by far less than a texel.
template <Border B>
void WarpRows(const Picture& p, uint32_t* out, int stride, int bw, int bh, const double* m,
              const int* lo, const int* hi) {
    constexpr int Chunk = 16;
    constexpr double One = 65536;
    // Texel coordinates (16.16) of the output pixel x of row y; false behind the map's horizon.
    auto at = [m](double x, double y, int64_t& u, int64_t& v) {
        double w = m[6] * x + m[7] * y + m[8];
        if (w <= 1e-12) {
            return false;
        }
        double fu = (m[0] * x + m[1] * y + m[2]) / w, fv = (m[3] * x + m[4] * y + m[5]) / w;
        // Far outside the picture every pixel reads as its border: keep the numbers small.
        fu = std::clamp(fu, -1e4, 1e4);
        fv = std::clamp(fv, -1e4, 1e4);
        u = static_cast<int64_t>(std::floor(fu * One));
        v = static_cast<int64_t>(std::floor(fv * One));
        return true;
    };
    const int64_t innerW = static_cast<int64_t>(p.width - 1) << 16;
    const int64_t innerH = static_cast<int64_t>(p.height - 1) << 16;
    for (int y = 0; y < bh; ++y) {
        uint32_t* row = out + static_cast<ptrdiff_t>(y) * stride;
        int a = lo[y], b = std::max(lo[y], hi[y]);
        std::fill(row, row + a, 0u);
        std::fill(row + b, row + bw, 0u);
        for (int x = a; x < b; x += Chunk) {
            int n = std::min(Chunk, b - x);
            int64_t u0, v0, u1, v1;
            if (!at(x, y, u0, v0) || !at(x + n, y, u1, v1)) {
                std::fill(row + x, row + x + n, 0u);
                continue;
            }
            int64_t du = (u1 - u0) / n, dv = (v1 - v0) / n;
            int64_t ue = u0 + du * (n - 1), ve = v0 + dv * (n - 1);
            // The whole chunk inside the picture: no border to mind.
            bool inside = std::min(u0, ue) >= 0 && std::min(v0, ve) >= 0 &&
                          std::max(u0, ue) < innerW && std::max(v0, ve) < innerH;
            int64_t u = u0, v = v0;
            for (int i = 0; i < n; ++i, u += du, v += dv) {
                int ix = static_cast<int>(u >> 16), iy = static_cast<int>(v >> 16);
                auto wx = static_cast<uint32_t>((u >> 8) & 0xFF);
                auto wy = static_cast<uint32_t>((v >> 8) & 0xFF);
                if constexpr (B == Border::Transparent) {
                    if (!inside && (ix < -1 || iy < -1 || ix >= p.width || iy >= p.height)) {
                        row[x + i] = 0;
                        continue;
                    }
                }
                row[x + i] = Sample<B>(p, ix, iy, wx, wy, inside);
            }
        }
    }
}

// Each row's span (box pixels) that the convex polygon touches, a pixel wider each side.
void Spans(std::span<const Vec2> shape, int bx, int by, int bw, int bh, std::vector<int>& lo,
           std::vector<int>& hi) {
    lo.assign(static_cast<size_t>(bh), 0);
    hi.assign(static_cast<size_t>(bh), 0);
    for (int y = 0; y < bh; ++y) {
        float top = static_cast<float>(by + y), bottom = top + 1;
        float x0 = 1e30f, x1 = -1e30f;
        for (size_t i = 0; i < shape.size(); ++i) {
            Vec2 a = shape[i], b = shape[(i + 1) % shape.size()];
            if (a.y > b.y) {
                std::swap(a, b);
            }
            if (b.y < top || a.y > bottom) {
                continue;
            }
            // The edge's part within the row: its ends' x there.
            for (float yy : {std::max(a.y, top), std::min(b.y, bottom)}) {
                float x = b.y > a.y ? a.x + (b.x - a.x) * (yy - a.y) / (b.y - a.y) : a.x;
                x0 = std::min({x0, x, b.y > a.y ? x : std::min(a.x, b.x)});
                x1 = std::max({x1, x, b.y > a.y ? x : std::max(a.x, b.x)});
            }
        }
        if (x0 <= x1) {
            lo[static_cast<size_t>(y)] =
                std::clamp(static_cast<int>(std::floor(x0)) - bx - 1, 0, bw);
            hi[static_cast<size_t>(y)] =
                std::clamp(static_cast<int>(std::ceil(x1)) - bx + 1, 0, bw);
        }
    }
}

// Where the convex polygon crosses the horizontal line at `y`: [lo, hi], or false.
bool Crossing(std::span<const Vec2> shape, float y, float& lo, float& hi) {
    lo = 1e30f;
    hi = -1e30f;
    for (size_t i = 0; i < shape.size(); ++i) {
        Vec2 a = shape[i], b = shape[(i + 1) % shape.size()];
        if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) {
            float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    return lo <= hi;
}

// Lays pixels onto the target through the convex polygon, antialiased: each pixel weighted by
// how much of it the polygon covers (four lines a pixel down, exactly across). The pixels come
// from `source` at the same place (premultiplied), or are one colour when `source` is null.
void FillCoverage(cairo_surface_t* target, std::span<const Vec2> shape, const uint32_t* source,
                  int sourceStride, uint32_t solid, bool additive) {
    constexpr int Lines = 4;
    int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    int stride = cairo_image_surface_get_stride(target) / 4;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
    float top = 1e30f, bottom = -1e30f;
    for (const Vec2& p : shape) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    int y1 = std::min(th, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y) {
        float lo[Lines], hi[Lines];
        float outer0 = 1e30f, outer1 = -1e30f, inner0 = -1e30f, inner1 = 1e30f;
        bool any = false;
        for (int k = 0; k < Lines; ++k) {
            float yy = static_cast<float>(y) + (static_cast<float>(k) + 0.5f) / Lines;
            if (!Crossing(shape, yy, lo[k], hi[k])) {
                lo[k] = 1;
                hi[k] = 0; // empty
                inner0 = 1e30f;
                continue;
            }
            any = true;
            outer0 = std::min(outer0, lo[k]);
            outer1 = std::max(outer1, hi[k]);
            inner0 = std::max(inner0, lo[k]);
            inner1 = std::min(inner1, hi[k]);
        }
        if (!any) {
            continue;
        }
        int x0 = std::max(0, static_cast<int>(std::floor(outer0)));
        int x1 = std::min(tw, static_cast<int>(std::ceil(outer1)));
        // Pixels wholly inside on every line take the fast way.
        int full0 = static_cast<int>(std::ceil(inner0)),
            full1 = static_cast<int>(std::floor(inner1));
        uint32_t* row = data + static_cast<ptrdiff_t>(y) * stride;
        const uint32_t* src = source ? source + static_cast<ptrdiff_t>(y) * sourceStride : nullptr;
        for (int x = x0; x < x1; ++x) {
            uint32_t s = src ? src[x] : solid;
            if (s == 0) {
                continue;
            }
            uint32_t cover = 256;
            if (x < full0 || x + 1 > full1) {
                float c = 0;
                for (int k = 0; k < Lines; ++k) {
                    c += std::clamp(std::min(hi[k], static_cast<float>(x + 1)) -
                                        std::max(lo[k], static_cast<float>(x)),
                                    0.0f, 1.0f);
                }
                cover = static_cast<uint32_t>(c * (256.0f / Lines));
                if (cover == 0) {
                    continue;
                }
                if (cover < 256) {
                    s = Mix(0, s, cover);
                }
            }
            uint32_t d = row[x];
            // Over keeps what shows through; added, all of it. A tint may have pushed a colour
            // past its coverage, so the sum is held at 255.
            uint32_t under = additive ? d : Mix(0, d, 256 - ((s >> 24) + ((s >> 24) >> 7)));
            row[x] = AddHeld(under, s);
        }
    }
}

bool NeedsShading(const WarpStyle& s) {
    return s.opaque || s.cutoff >= 0 || s.tint.r != 1 || s.tint.g != 1 || s.tint.b != 1 ||
           s.add.r != 0 || s.add.g != 0 || s.add.b != 0 || s.alpha < 1;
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
    Picture picture{reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source)) +
                        static_cast<ptrdiff_t>(sy) * (cairo_image_surface_get_stride(source) / 4) +
                        sx,
                    cairo_image_surface_get_stride(source) / 4, sw, sh};

    // Box pixel centres to picture pixel centres of the part.
    Homography toBox, fromPart;
    toBox.m = {1, 0, bx + 0.5, 0, 1, by + 0.5, 0, 0, 1};
    fromPart.m = {1, 0, -sx - 0.5, 0, 1, -sy - 0.5, 0, 0, 1};
    Homography back = fromPart * toTarget.Inverse() * toBox;

    // NOTE: one picture the target's size, kept, takes every warp at its place on the target.
    int tw = static_cast<int>(std::ceil(targetSize.x)),
        th = static_cast<int>(std::ceil(targetSize.y));
    if (!canvas_ || cairo_image_surface_get_width(canvas_) != tw ||
        cairo_image_surface_get_height(canvas_) != th) {
        if (canvas_) {
            cairo_surface_destroy(canvas_);
        }
        canvas_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    }
    cairo_surface_flush(canvas_);
    int stride = cairo_image_surface_get_stride(canvas_) / 4;
    uint32_t* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(canvas_)) +
                    static_cast<ptrdiff_t>(by) * stride + bx;
    Spans(shape, bx, by, bw, bh, spanLo_, spanHi_);
    // NOTE: premultiplied pixels interpolate correctly. Without a clip the picture's own edge
    // fades to transparent; with one, the clip makes the edge and the picture's border pixels
    // reach it.
    if (style.wrap) {
        WarpRows<Border::Wrap>(picture, out, stride, bw, bh, back.m.data(), spanLo_.data(),
                               spanHi_.data());
    } else if (clip.empty()) {
        WarpRows<Border::Transparent>(picture, out, stride, bw, bh, back.m.data(), spanLo_.data(),
                                      spanHi_.data());
    } else {
        WarpRows<Border::Replicate>(picture, out, stride, bw, bh, back.m.data(), spanLo_.data(),
                                    spanHi_.data());
    }
    if (NeedsShading(style)) {
        for (int y = 0; y < bh; ++y) {
            int a = spanLo_[static_cast<size_t>(y)], b = spanHi_[static_cast<size_t>(y)];
            if (b > a) {
                ShadeRow(out + static_cast<ptrdiff_t>(y) * stride + a, static_cast<size_t>(b - a),
                         style);
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(canvas_, bx, by, bw, bh);

    // NOTE: laid down here rather than by the drawing library, which makes masks and clips anew
    // for every fill.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    const Vec2 box[4] = {{static_cast<float>(bx), static_cast<float>(by)},
                         {static_cast<float>(bx + bw), static_cast<float>(by)},
                         {static_cast<float>(bx + bw), static_cast<float>(by + bh)},
                         {static_cast<float>(bx), static_cast<float>(by + bh)}};
    FillCoverage(target, clip.empty() ? std::span<const Vec2>(box) : clip,
                 reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(canvas_)), stride,
                 0, style.op == CAIRO_OPERATOR_ADD);
    cairo_surface_mark_dirty(target);
}

void PerspectiveWarp::FillPolygon(cairo_t* cr, std::span<const Vec2> polygon, Color color,
                                  bool additive) {
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
    float a = Clamp01(color.a);
    uint32_t solid = c(a) << 24 | c(color.r * a) << 16 | c(color.g * a) << 8 | c(color.b * a);
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    FillCoverage(target, polygon, nullptr, 0, solid, additive);
    cairo_surface_mark_dirty(target);
}

void WidenConvex(std::span<Vec2> polygon, float by) {
    const size_t n = polygon.size();
    if (n < 3) {
        return;
    }
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const float outward = area > 0 ? 1.0f : -1.0f; // (e.y, -e.x) points out of a positive turn
    // The outward normal of the edge from a to b; zero for an edge of no length.
    auto normal = [&](Vec2 a, Vec2 b) {
        const Vec2 e = b - a;
        const float length = e.Length();
        return length > 1e-6f ? Vec2{e.y, -e.x} * (outward / length) : Vec2{};
    };
    // NOTE: the moves come from the original corners, kept aside two at a time.
    Vec2 first = polygon[0], previous = polygon[n - 1];
    for (size_t i = 0; i < n; ++i) {
        const Vec2 here = polygon[i], next = i + 1 < n ? polygon[i + 1] : first;
        Vec2 n1 = normal(previous, here), n2 = normal(here, next);
        if (n1.x == 0 && n1.y == 0) {
            n1 = n2;
        }
        if (n2.x == 0 && n2.y == 0) {
            n2 = n1;
        }
        const float along = 1 + n1.x * n2.x + n1.y * n2.y;
        // A very sharp corner moves no further than a few widths.
        const Vec2 move = along > 0.25f ? (n1 + n2) * (by / along) : (n1 + n2) * (by * 2);
        previous = here;
        polygon[i] = here + move;
    }
}

PerspectiveWarp::~PerspectiveWarp() {
    if (canvas_) {
        cairo_surface_destroy(canvas_);
    }
}

} // namespace engine
