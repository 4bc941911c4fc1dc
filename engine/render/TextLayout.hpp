#pragma once
// Text set in DejaVu Sans with the drawing library: runs of one style are broken into lines
// (wrapping at spaces when asked), aligned in a box, and kept as positioned glyphs so a frame
// only draws them. Sizes are in device pixels; the box's origin is its top-left corner, y down.
#include "engine/base/Math.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/Text.hpp"

#include <cairo.h>

#include <string>
#include <vector>

namespace engine {

// Faces and sized fonts, made once per style and size.
class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    cairo_scaled_font_t* Get(const std::string& family, bool bold, bool italic, float pixelSize);

  private:
    struct Face {
        std::string family;
        bool bold, italic;
        cairo_font_face_t* face;
    };
    struct Sized {
        cairo_font_face_t* face;
        float size;
        cairo_scaled_font_t* font;
    };
    std::vector<Face> faces_;
    std::vector<Sized> sized_;
};

struct TextBox {
    float width = 0, height = 0; // device pixels
    float scale = 1;             // device pixels per text unit (font sizes are in text units)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = true;
    float lineSpacing = 1;
    std::string family = "DejaVu Sans";
};

struct TextPiece {
    cairo_scaled_font_t* font = nullptr;
    bool hasColor = false;
    Color color{};
    std::vector<cairo_glyph_t> glyphs;
    size_t byteOffset = 0; // of the piece's first character in the run text
};

// The box the renderer sets a text in: `width` x `height` text units at `scale` device pixels
// per unit, with the text's alignment, wrapping and truncation.
TextBox TextBoxFor(const Text& text, float width, float height, float scale);

struct TextLayout {
    std::vector<TextPiece> pieces;
    float inkRight = 0, inkBottom = 0;     // extent of the set lines in the box
    float linesWidth = 0, linesHeight = 0; // the widest set line, and all set lines together

    void Build(FontCache& fonts, const std::vector<TextRun>& runs, const TextBox& box);
    // Draws every piece at the current origin; pieces without their own colour use `base`.
    void Draw(cairo_t* cr, Color base) const;
};

} // namespace engine
