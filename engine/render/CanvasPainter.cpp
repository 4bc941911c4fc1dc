/*
 * Paints a canvas by walking its object tree, parents before children, carrying a map to device
 * pixels and an accumulated alpha. PaintGraphic picks a plain fill, DrawSurface or DrawText for
 * each graphic. Both of those have a fast way for upright maps, which copies a ready-made bitmap
 * at whole pixels, and a general way that draws through the full map. The bitmaps and the text
 * layout live in each graphic's renderCache, and CaretIndexAt reads the layout that the last
 * DrawText left there.
 */
#include "engine/render/CanvasPainter.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Outline.hpp"
#include "engine/ui/Text.hpp"

#include <cmath>

namespace engine {
namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// An axis-aligned map from local (y up) to device (y down) with no turn: the fast case.
bool Upright(const Affine2& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d < 0;
}

// A picture already scaled and tinted for the screen, with the values it was made from.
// DrawSurface compares those to decide on reuse. Only `scaled` is owned and destroyed here;
// `surface` is kept for comparing addresses. Copying is deleted because two copies would destroy
// the same surface.
struct ImageCache {
    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    const void* surface = nullptr;
    uint64_t version = 0;
    Rect src;
    int w = 0, h = 0;
    uint32_t tint = 0;
    int wantW = 0, wantH = 0; // the size asked for last time
    cairo_surface_t* scaled = nullptr;
    ~ImageCache() {
        if (scaled) {
            cairo_surface_destroy(scaled);
        }
    }
};

// The layout of one text plus, for upright maps, its finished bitmap. The fields down to
// lineSpacing decide whether the layout still fits; those from colorKey to hasOutline decide
// whether the bitmap does. A new layout also discards the bitmap.
struct TextCache {
    TextCache() = default;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    uint64_t runsVersion = 0;
    float w = 0, h = 0, scale = 0;
    TextAnchor alignment{};
    bool wrap = false, truncate = false;
    float lineSpacing = 0;
    TextLayout layout;
    // The set text drawn once at device size, for the upright case.
    cairo_surface_t* surface = nullptr;
    // Alpha is not part of the key, because it is applied when the bitmap is copied to the canvas.
    uint32_t colorKey = 0;
    Color outlineColor{};
    Vec2 outlineDistance{};
    bool hasOutline = false;
    // Blank pixels around the text box inside `surface`; the copy is shifted back by this amount.
    int margin = 0;
    ~TextCache() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
};

// Packs the colour as 0xRRGGBB without alpha, so a fade does not make the cached bitmaps stale.
// For example (1, 0.5, 0) becomes 0xFF8000. Colours that round to the same bytes count as equal.
uint32_t ColorKey(Color c) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
    return (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

// Multiplies the colour channels of a premultiplied surface by a tint.
void TintSurface(cairo_surface_t* s, Color tint) {
    // Pending drawing has to reach the pixel memory before it is read directly, and cairo must be
    // told afterwards that the pixels changed.
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Factors run to 256 rather than 255 so that the shift by 8 is exact for 1: 255 * 256 >> 8
    // stays 255. A tint of 0.5 gives 128 and turns 200 into 100.
    auto f = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 256)); };
    uint32_t tr = f(tint.r), tg = f(tint.g), tb = f(tint.b);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(stride) * y);
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
            uint32_t p = row[x];
            // The alpha byte is kept. As no factor exceeds 1, a colour channel can't rise above
            // its alpha, which premultiplied pixels require.
            row[x] = (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * tr >> 8) << 16) |
                     ((((p >> 8) & 0xFF) * tg >> 8) << 8) | ((p & 0xFF) * tb >> 8);
        }
    }
    cairo_surface_mark_dirty(s);
}

// Returns the cache in the graphic's slot, creating it on first use, or uses `local` when there is
// no slot, in which case `local` must outlive the reference. The cast is unchecked, so a given
// slot must be used with one cache type throughout. make_shared remembers the real type, so the
// right destructor runs although the slot holds void.
template <typename T> T& CacheOf(std::shared_ptr<void>* owned, std::shared_ptr<void>& local) {
    std::shared_ptr<void>& slot = owned ? *owned : local;
    if (!slot) {
        slot = std::make_shared<T>();
    }
    return *static_cast<T*>(slot.get());
}

void FillRect(cairo_t* cr, Rect r, const Affine2& m, Color c) {
    CanvasPainter::SetMatrix(cr, m);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
}

} // namespace

// Replaces the current matrix instead of multiplying into it, so callers pass the complete map to
// device pixels.
void CanvasPainter::SetMatrix(cairo_t* cr, const Affine2& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

void CanvasPainter::Paint(cairo_t* cr, Canvas& canvas, const Affine2& rootToDevice, double time) {
    // The painting below changes the context's matrix and source; the save and restore keep that
    // from the caller.
    cairo_save(cr);
    PaintObject(cr, canvas.Object(), rootToDevice, 1, time);
    cairo_restore(cr);
}

void CanvasPainter::PaintObject(cairo_t* cr, SceneObject& object, const Affine2& m, float alpha,
                                double time) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->Enabled()) {
        alpha *= g->alpha;
    }
    if (alpha <= 0) {
        return;
    }
    if (Graphic* g = object.GetComponent<Graphic>(); g && g->Enabled()) {
        PaintGraphic(cr, *g, m, alpha, time);
    }
    for (SceneObject* child : object.Children()) {
        // A child without a RectTransform adds no offset of its own and shares its parent's map.
        const RectTransform* rt = child->GetComponent<RectTransform>();
        PaintObject(cr, *child, rt ? m * ParentFromLocal(*rt) : m, alpha, time);
    }
}

void CanvasPainter::PaintGraphic(cairo_t* cr, Graphic& g, const Affine2& m, float alpha,
                                 double time) {
    RectTransform* rt = g.GetRectTransform();
    if (!rt) {
        return;
    }
    Color c = Mul(g.color, g.tint);
    c.a *= alpha;
    // About half of one 8-bit step (1/255 is about 0.0039), so there is nothing worth drawing.
    // Only this graphic is skipped; its children are still painted.
    if (c.a <= 0.002f) {
        return;
    }
    Rect r = rt->GetRect();
    switch (g.Kind()) {
    case GraphicKind::Plain:
        FillRect(cr, r, m, c);
        break;
    case GraphicKind::Image: {
        auto& img = static_cast<Image&>(g);
        // Without a sprite or a surface for its texture, the image becomes a plain rectangle in
        // its colour.
        cairo_surface_t* s = img.sprite ? surfaces_.Get(img.sprite->texture) : nullptr;
        if (!s) {
            FillRect(cr, r, m, c);
            break;
        }
        DrawSurface(cr, &g.renderCache, s, img.sprite->texture->version, img.sprite->rect,
                    img.DrawRect(), m, c);
        break;
    }
    case GraphicKind::RawImage: {
        auto& raw = static_cast<RawImage&>(g);
        cairo_surface_t* s = surfaces_.Get(raw.texture);
        if (!s) {
            FillRect(cr, r, m, c);
            break;
        }
        // Surface rows count from the top, hence the flip below: on a texture 100 high, uv y 0
        // with height 0.5 is the bottom half, so the source starts at (1 - 0 - 0.5) * 100 = row
        // 50.
        float tw = static_cast<float>(raw.texture->width),
              th = static_cast<float>(raw.texture->height);
        // NOTE: uv y runs up from the texture's bottom row.
        Rect src{raw.uvRect.x * tw, (1 - raw.uvRect.y - raw.uvRect.height) * th,
                 raw.uvRect.width * tw, raw.uvRect.height * th};
        DrawSurface(cr, &g.renderCache, s, raw.texture->version, src, r, m, c);
        break;
    }
    case GraphicKind::Text: {
        auto& text = static_cast<Text&>(g);
        const Outline* outline = g.GetComponent<Outline>();
        // A disabled outline is treated as no outline at all.
        if (outline && !outline->Enabled()) {
            outline = nullptr;
        }
        Caret caret;
        const Caret* caretPtr = nullptr;
        // The caret belongs to an InputField on the direct parent, and is passed on only while
        // that field is focused and names this very text as its textComponent. It is shown for the
        // first half of each second of `time`; the selection does not blink.
        if (SceneObject* parent = g.Object().Parent()) {
            const InputField* field = parent->GetComponent<InputField>();
            if (field && field->IsFocused() && field->textComponent.Get() == &text) {
                caret = {field->CaretPosition(), field->SelectionAnchor(),
                         std::fmod(time, 1.0) < 0.5};
                caretPtr = &caret;
            }
        }
        DrawText(cr, text, r, m, c, outline, caretPtr);
        break;
    }
    }
}

// Takes the cached copy when there is a slot and the map is upright; otherwise, or while the size
// is still changing, it falls through to drawing through the full map.
void CanvasPainter::DrawSurface(cairo_t* cr, std::shared_ptr<void>* cacheSlot,
                                cairo_surface_t* surface, uint64_t version, Rect src, Rect dst,
                                const Affine2& m, Color color) {
    // Also keeps the divisions by the source size below from dividing by zero.
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) {
        return;
    }
    float sx = dst.width / src.width, sy = dst.height / src.height;
    if (cacheSlot && Upright(m)) {
        // Device position of the top-left corner. The local top edge is dst.y + dst.height, and
        // m.d is negative, so that edge gets the smallest device y. With m.a 2, m.d -2, tx 0, ty
        // 100 and dst (10, 5, 20, 10), the corner is (20, 70) and the size 40 by 20.
        float x0 = m.a * dst.x + m.tx, y0 = m.d * (dst.y + dst.height) + m.ty;
        int w = static_cast<int>(std::lround(m.a * dst.width));
        int h = static_cast<int>(std::lround(-m.d * dst.height));
        if (w <= 0 || h <= 0) {
            return;
        }
        std::shared_ptr<void> local;
        auto& cache = CacheOf<ImageCache>(cacheSlot, local);
        uint32_t tint = ColorKey(color);
        // True when the copy holds the right picture in the right colour; the size is judged
        // separately, so that a mere size change can wait.
        bool same = cache.scaled && cache.surface == surface && cache.version == version &&
                    cache.src == src && cache.tint == tint;
        bool resizing = same && (cache.w != w || cache.h != h);
        // With a copy 100 wide and a new width of 120, the first frame records 120 and draws
        // through the full map; if the next frame asks for 120 again, the branch below remakes the
        // copy. Changed content or tint goes straight to that branch.
        if (resizing && (cache.wantW != w || cache.wantH != h)) {
            // NOTE: while the on-screen size keeps changing (a zoom, a tracked page) it is
            // drawn scaled; the copy is remade once the size holds for a frame.
            cache.wantW = w;
            cache.wantH = h;
            same = false;
        } else if (!same || resizing) {
            // NOTE: scaled once with the good filter, then only copied: scaled drawing is slow.
            if (cache.scaled) {
                cairo_surface_destroy(cache.scaled);
            }
            cache.scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* sc = cairo_create(cache.scaled);
            // Lets the drawing below work in source pixels while filling exactly w by h device
            // pixels.
            cairo_scale(sc, w / src.width, h / src.height);
            // NOTE: through a sub-surface, so a sprite cut from an atlas never samples its
            // neighbours at the edges.
            cairo_surface_t* part =
                cairo_surface_create_for_rectangle(surface, src.x, src.y, src.width, src.height);
            cairo_set_source_surface(sc, part, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(sc), CAIRO_FILTER_GOOD);
            // Repeats the edge pixels outwards, so that the filter does not blend transparency
            // into the border.
            cairo_pattern_set_extend(cairo_get_source(sc), CAIRO_EXTEND_PAD);
            cairo_rectangle(sc, 0, 0, src.width, src.height);
            cairo_fill(sc);
            cairo_destroy(sc);
            cairo_surface_destroy(part);
            // A white tint would change no pixel, so the pass over them is saved.
            if (tint != 0xFFFFFF) {
                TintSurface(cache.scaled, color);
            }
            // Records what the copy was made from; a value left out here would make the next
            // comparison wrong.
            cache.surface = surface;
            cache.version = version;
            cache.src = src;
            cache.w = w;
            cache.h = h;
            cache.tint = tint;
            same = true;
        }
        if (same) {
            // One cached pixel goes to one device pixel: no matrix, a rounded position and the
            // nearest filter keep the copy sharp. Alpha is applied now, which is why a fade reuses
            // the copy.
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, cache.scaled, std::round(x0), std::round(y0));
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint_with_alpha(cr, color.a);
            return;
        }
    }
    // Turned, mirrored or changing size: drawn through the full map, bounded by the picture's
    // own edge (no extension beyond it), a sprite of an atlas through its sub-surface.
    // FIXME: this way the tint keeps only its alpha.
    Affine2 imageToLocal{sx, 0, 0, -sy, dst.x, dst.y + dst.height};
    // When the source covers the entire surface no sub-surface is needed. An extra reference is
    // taken instead, so that the destroy at the end balances either case.
    bool whole = src.x <= 0 && src.y <= 0 &&
                 src.width >= static_cast<float>(cairo_image_surface_get_width(surface)) &&
                 src.height >= static_cast<float>(cairo_image_surface_get_height(surface));
    cairo_surface_t* part =
        whole ? cairo_surface_reference(surface)
              : cairo_surface_create_for_rectangle(surface, src.x, src.y, src.width, src.height);
    cairo_save(cr);
    // The image map is applied first: it puts image row 0 at the top of dst and the last row at
    // its bottom, and m then carries that to the device.
    SetMatrix(cr, m * imageToLocal);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_paint_with_alpha(cr, color.a);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

// Works in three steps: rebuild the layout if its inputs changed, draw the text from a cached
// bitmap or directly, then add the selection and caret on top. The layout stays in
// text.renderCache even when the map is turned, since CaretIndexAt needs it.
void CanvasPainter::DrawText(cairo_t* cr, const Text& text, Rect r, const Affine2& m, Color color,
                             const Outline* outline, const Caret* caret) {
    const std::vector<TextRun>& runs = text.Runs();
    std::shared_ptr<void> local;
    auto& cache = CacheOf<TextCache>(&text.renderCache, local);
    bool upright = Upright(m);
    // An upright text is laid out in device pixels. Otherwise the layout stays in local units and
    // the matrix does the scaling, so turning the text needs no new layout.
    float scale = upright ? m.a : 1;
    bool wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
    bool truncate = text.verticalOverflow == VerticalWrapMode::Truncate;
    bool relayout = cache.runsVersion != text.RunsVersion() || cache.w != r.width ||
                    cache.h != r.height || cache.scale != scale ||
                    cache.alignment != text.alignment || cache.wrap != wrap ||
                    cache.truncate != truncate || cache.lineSpacing != text.lineSpacing;
    if (relayout) {
        cache.layout.Build(fonts_, runs, TextBoxFor(text, r.width, r.height, scale));
        cache.runsVersion = text.RunsVersion();
        cache.w = r.width;
        cache.h = r.height;
        cache.scale = scale;
        cache.alignment = text.alignment;
        cache.wrap = wrap;
        cache.truncate = truncate;
        cache.lineSpacing = text.lineSpacing;
        // The bitmap shows the old layout. Clearing the pointer makes the upright branch draw a
        // new one.
        if (cache.surface) {
            cairo_surface_destroy(cache.surface);
            cache.surface = nullptr;
        }
    }
    // The bitmap is drawn at full alpha and faded when copied; using color.a here as well would
    // apply it twice.
    Color opaque{color.r, color.g, color.b, 1};
    Color outlineColor{};
    Vec2 od{};
    if (outline) {
        outlineColor = outline->effectColor;
        od = outline->effectDistance;
    }
    // Text space (y down, box origin top-left, device scale) to local (y up).
    Affine2 textToLocal{1 / scale, 0, 0, -1 / scale, r.x, r.y + r.height};

    if (upright) {
        // Room for the outline copies, which reach past the box by the outline distance. A
        // distance of (1, -1) at scale 1.5 gives 2 + ceil(1.5) = 4 pixels on each side.
        int margin =
            2 + static_cast<int>(std::ceil(std::max(std::fabs(od.x), std::fabs(od.y)) * scale));
        uint32_t key = ColorKey(color);
        if (!cache.surface || cache.colorKey != key || cache.hasOutline != (outline != nullptr) ||
            !(cache.outlineColor == outlineColor) || !(cache.outlineDistance == od)) {
            if (cache.surface) {
                cairo_surface_destroy(cache.surface);
            }
            // Text may overflow its box, so the bitmap covers whichever reaches further, the box
            // or the ink.
            int w = static_cast<int>(std::ceil(std::max(r.width * scale, cache.layout.inkRight))) +
                    2 * margin;
            int h =
                static_cast<int>(std::ceil(std::max(r.height * scale, cache.layout.inkBottom))) +
                2 * margin;
            cache.surface =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
            cairo_t* tc = cairo_create(cache.surface);
            if (outline) {
                Color oc = outlineColor;
                // The outline is the text drawn four times, shifted to each diagonal. The y shift
                // is negated because the bitmap's y runs down.
                for (Vec2 d :
                     {Vec2{od.x, od.y}, Vec2{od.x, -od.y}, Vec2{-od.x, od.y}, Vec2{-od.x, -od.y}}) {
                    cairo_identity_matrix(tc);
                    cairo_translate(tc, margin + d.x * scale, margin - d.y * scale);
                    // The pieces' own colours are switched off on a copy, so that the cached
                    // layout keeps them for the main text.
                    TextLayout copy = cache.layout;
                    for (TextPiece& p : copy.pieces) {
                        p.hasColor = false;
                    }
                    copy.Draw(tc, oc);
                }
            }
            // The main text goes last, over its outline, with the box origin at (margin, margin).
            cairo_identity_matrix(tc);
            cairo_translate(tc, margin, margin);
            cache.layout.Draw(tc, opaque);
            cairo_destroy(tc);
            cache.colorKey = key;
            cache.hasOutline = outline != nullptr;
            cache.outlineColor = outlineColor;
            cache.outlineDistance = od;
            cache.margin = margin;
        }
        float x0 = m.a * r.x + m.tx, y0 = m.d * (r.y + r.height) + m.ty;
        cairo_identity_matrix(cr);
        // Moves back by the margin so that the box corner, not the bitmap's corner, lands on the
        // rounded position.
        cairo_set_source_surface(cr, cache.surface, std::round(x0) - cache.margin,
                                 std::round(y0) - cache.margin);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, color.a);
    } else {
        cairo_save(cr);
        SetMatrix(cr, m * textToLocal);
        if (outline) {
            for (Vec2 d :
                 {Vec2{od.x, od.y}, Vec2{od.x, -od.y}, Vec2{-od.x, od.y}, Vec2{-od.x, -od.y}}) {
                cairo_save(cr);
                // The distance is not multiplied by scale here, because text space equals local
                // units on this path.
                cairo_translate(cr, d.x, -d.y);
                Color oc = outlineColor;
                // There is no final fade on this path, so the text's alpha goes into the outline
                // colour itself.
                oc.a *= color.a;
                for (const TextPiece& p : cache.layout.pieces) {
                    cairo_set_source_rgba(cr, oc.r, oc.g, oc.b, oc.a);
                    cairo_set_scaled_font(cr, p.font);
                    cairo_show_glyphs(cr, p.glyphs.data(), static_cast<int>(p.glyphs.size()));
                }
                cairo_restore(cr);
            }
        }
        cache.layout.Draw(cr, color);
        cairo_restore(cr);
    }

    if (caret) {
        // Caret and selection of a focused field, over the first line.
        auto xAt = [&](int byte) -> float {
            int cp = 0;
            for (int i = 0; i < byte && i < static_cast<int>(text.text.size()); ++i) {
                cp +=
                    (static_cast<unsigned char>(text.text[static_cast<size_t>(i)]) & 0xC0) != 0x80;
            }
            for (const TextPiece& p : cache.layout.pieces) {
                if (cp < static_cast<int>(p.glyphs.size())) {
                    return static_cast<float>(p.glyphs[static_cast<size_t>(cp)].x);
                }
                cp -= static_cast<int>(p.glyphs.size());
            }
            return cache.layout.inkRight;
        };
        // The font size stands in for the ascent: the bar starts that far above the first glyph's
        // baseline and is 1.2 times as high.
        float ascent = static_cast<float>(text.fontSize) * scale;
        float top = cache.layout.pieces.empty()
                        ? 0
                        : static_cast<float>(cache.layout.pieces[0].glyphs.empty()
                                                 ? 0
                                                 : cache.layout.pieces[0].glyphs[0].y) -
                              ascent;
        // With no glyph to measure from, the row comes from the alignment: a / 3 is 0, 1 or 2 for
        // top, middle or bottom. A box 40 high with ascent 20 leaves 40 - 24 = 16, so alignment
        // value 4 puts the top at 1 * 0.5 * 16 = 8.
        if (text.text.empty()) {
            int a = static_cast<int>(text.alignment);
            top = (r.height * scale - ascent * 1.2f) * (a / 3) * 0.5f;
        }
        cairo_save(cr);
        SetMatrix(cr, m * textToLocal);
        float xc = text.text.empty() ? 0 : xAt(caret->position);
        // The anchor may lie on either side of the caret, hence the minimum and the absolute
        // width. The highlight is translucent because it is painted over the text.
        if (caret->anchor != caret->position) {
            float xa = xAt(caret->anchor);
            cairo_rectangle(cr, std::min(xa, xc), top, std::fabs(xa - xc), ascent * 1.2f);
            cairo_set_source_rgba(cr, 0.66, 0.8, 1.0, 0.6 * color.a);
            cairo_fill(cr);
        }
        if (caret->visible) {
            // The width grows with the scale but not below one unit: scale 2 gives 3, scale 0.5
            // gives 1.
            cairo_rectangle(cr, xc, top, std::max(1.0f, scale * 1.5f), ascent * 1.2f);
            cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

// Relies on the layout from the last DrawText, so a text not yet painted answers with its end.
// Only the horizontal position is compared.
int CanvasPainter::CaretIndexAt(const Text& text, Vec2 screenPoint) {
    const RectTransform* rt = text.GetRectTransform();
    auto* cache = static_cast<TextCache*>(text.renderCache.get());
    if (!rt || !cache || cache->scale <= 0) {
        return static_cast<int>(text.text.size());
    }
    Rect r = rt->GetRect();
    Vec2 local = ScreenToLocal(*rt, screenPoint);
    // Brings the point into the units of the glyph positions, which were laid out at the cached
    // scale.
    float x = (local.x - r.x) * cache->scale;
    size_t byte = 0;
    for (const TextPiece& p : cache->layout.pieces) {
        for (size_t g = 0; g < p.glyphs.size(); ++g) {
            float gx = static_cast<float>(p.glyphs[g].x);
            float next = g + 1 < p.glyphs.size() ? static_cast<float>(p.glyphs[g + 1].x)
                                                 : cache->layout.inkRight;
            // The boundary is halfway to the next glyph: with glyphs at 0 and 10 and ink ending at
            // 20, x = 12 is past 5 but before 15, so the caret goes before the second one.
            if (x < (gx + next) / 2) {
                return static_cast<int>(byte);
            }
            // Steps over one whole UTF-8 character for each glyph, so the result does not fall
            // between the bytes of a character.
            do {
                ++byte;
            } while (byte < text.text.size() &&
                     (static_cast<unsigned char>(text.text[byte]) & 0xC0) == 0x80);
        }
    }
    return static_cast<int>(text.text.size());
}

} // namespace engine
