#include "engine/render/PerspectiveWarp.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void PerspectiveWarp::Draw(cairo_t* cr, cairo_surface_t* source, Rect src,
                           const std::array<Vec2, 4>& corners, Vec2 targetSize, float alpha) {
    float x0 = targetSize.x, y0 = targetSize.y, x1 = 0, y1 = 0;
    for (const Vec2& c : corners) {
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
    cairo_surface_flush(source);
    int sx = std::clamp(static_cast<int>(src.x), 0, cairo_image_surface_get_width(source));
    int sy = std::clamp(static_cast<int>(src.y), 0, cairo_image_surface_get_height(source));
    int sw = std::min(static_cast<int>(src.width), cairo_image_surface_get_width(source) - sx);
    int sh = std::min(static_cast<int>(src.height), cairo_image_surface_get_height(source) - sy);
    if (sw <= 0 || sh <= 0) {
        return;
    }
    cv::Mat whole(cairo_image_surface_get_height(source), cairo_image_surface_get_width(source),
                  CV_8UC4, cairo_image_surface_get_data(source),
                  static_cast<size_t>(cairo_image_surface_get_stride(source)));
    cv::Mat part = whole(cv::Rect(sx, sy, sw, sh));

    const cv::Point2f from[4] = {{0, 0},
                                 {static_cast<float>(sw), 0},
                                 {0, static_cast<float>(sh)},
                                 {static_cast<float>(sw), static_cast<float>(sh)}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i) {
        to[i] = {corners[static_cast<size_t>(i)].x - static_cast<float>(bx),
                 corners[static_cast<size_t>(i)].y - static_cast<float>(by)};
    }
    cv::Mat h = cv::getPerspectiveTransform(from, to);

    size_t need = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    if (scratch_.size() < need) {
        scratch_.resize(need);
    }
    cv::Mat out(bh, bw, CV_8UC4, scratch_.data());
    // NOTE: premultiplied pixels interpolate correctly; outside the picture stays transparent.
    cv::warpPerspective(part, out, h, out.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(0, 0, 0, 0));

    cairo_surface_t* warped = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(scratch_.data()), CAIRO_FORMAT_ARGB32, bw, bh, bw * 4);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, warped, bx, by);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(warped);
}

} // namespace engine
