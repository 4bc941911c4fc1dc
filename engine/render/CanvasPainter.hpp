#pragma once
// Draws one canvas's widgets with the drawing library: rectangles, pictures, texts with their
// outlines, and the caret of a focused input field. What does not change between frames (text
// set into glyphs and pictures, pictures scaled to their on-screen size) is kept on each
// graphic and reused.
#include "engine/render/SurfaceCache.hpp"
#include "engine/render/TextLayout.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Outline.hpp"
#include "engine/ui/UIGeometry.hpp"

#include <cairo.h>

namespace engine {

class Graphic;

class CanvasPainter {
  public:
    CanvasPainter(FontCache& fonts, SurfaceCache& surfaces) : fonts_(fonts), surfaces_(surfaces) {}

    // `rootToDevice` maps the canvas rectangle's own space (y up) to device pixels (y down).
    void Paint(cairo_t* cr, Canvas& canvas, const Affine2& rootToDevice, double time);
    // Byte offset in the text nearest to a screen point (origin bottom-left).
    int CaretIndexAt(const Text& text, Vec2 screenPoint);

    static void SetMatrix(cairo_t* cr, const Affine2& m);
    // Draws a rectangle of a surface (source pixels, top-left origin) into `dst` (local, y up).
    // `cacheSlot` keeps a copy scaled to the on-screen size (null: drawn scaled each time).
    void DrawSurface(cairo_t* cr, std::shared_ptr<void>* cacheSlot, cairo_surface_t* surface,
                     uint64_t version, Rect src, Rect dst, const Affine2& m, Color color);
    struct Caret {
        int position = 0, anchor = 0;
        bool visible = false;
    };
    // Draws a text set in `rect` (local, y up); `text` is only read, never asked for its object.
    void DrawText(cairo_t* cr, const Text& text, Rect rect, const Affine2& m, Color color,
                  const Outline* outline, const Caret* caret);

  private:
    void PaintObject(cairo_t* cr, SceneObject& object, const Affine2& m, float alpha, double time);
    void PaintGraphic(cairo_t* cr, Graphic& g, const Affine2& m, float alpha, double time);

    FontCache& fonts_;
    SurfaceCache& surfaces_;
};

} // namespace engine
