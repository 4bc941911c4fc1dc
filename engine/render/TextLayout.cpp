/*
 * Sets styled text runs into positioned glyphs and draws them. Build cuts the runs into word
 * tokens, gathers tokens into lines, measures and perhaps drops lines, then places each remaining
 * token's glyphs in the box according to the alignment. Draw just replays the resulting pieces, so
 * a layout can be built once and drawn many times. Pieces borrow their fonts from the FontCache
 * passed to Build, which must therefore outlive the layout.
 */
#include "engine/render/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

FontCache::~FontCache() {
    for (Sized& s : sized_) {
        cairo_scaled_font_destroy(s.font);
    }
    for (Face& f : faces_) {
        cairo_font_face_destroy(f.face);
    }
}

// Looks up the face by style first, then the sized font by face and exact size, creating whichever
// is absent. Nothing is evicted before the destructor, so returned fonts stay valid for the
// cache's lifetime, and each distinct size adds another entry.
cairo_scaled_font_t* FontCache::Get(const std::string& family, bool bold, bool italic, float size) {
    cairo_font_face_t* face = nullptr;
    for (Face& f : faces_) {
        if (f.bold == bold && f.italic == italic && f.family == family) {
            face = f.face;
        }
    }
    if (!face) {
        // NOTE: fontconfig resolves the family; DejaVu Sans ships with the application's packages.
        face = cairo_toy_font_face_create(
            family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        faces_.push_back({family, bold, italic, face});
    }
    for (Sized& s : sized_) {
        if (s.face == face && s.size == size) {
            return s.font;
        }
    }
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, size, size);
    // The identity matrix makes the size count directly in device pixels; any scaling has to be in
    // `size` already.
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Without metric hinting the advances are not rounded to whole pixels, so line widths keep in
    // proportion across scales.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fm, &ctm, opts);
    cairo_font_options_destroy(opts);
    sized_.push_back({face, size, font});
    return font;
}

namespace {

// The smallest unit that wrapping moves: a word with the spaces after it, taken from a single run.
// Two widths are kept because trailing spaces separate words but must not count at the end of a
// line.
struct Token {
    size_t run;
    size_t begin, end; // bytes in the run's text, trailing spaces included
    float width;       // with trailing spaces
    float inkWidth;    // without them
    bool breakAfter;   // a line break follows
};

struct Line {
    size_t first, last; // tokens [first, last)
    float width = 0;
    float ascent = 0, descent = 0, height = 0;
};

float Advance(cairo_scaled_font_t* font, std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    // A string_view need not end in a zero byte, which cairo's text call relies on, hence the
    // copy.
    std::string tmp(s);
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(font, tmp.c_str(), &e);
    return static_cast<float>(e.x_advance);
}

} // namespace

TextBox TextBoxFor(const Text& text, float width, float height, float scale) {
    TextBox box;
    box.width = width * scale;
    box.height = height * scale;
    box.scale = scale;
    box.alignment = text.alignment;
    box.wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
    box.truncate = text.verticalOverflow == VerticalWrapMode::Truncate;
    box.lineSpacing = text.lineSpacing;
    box.family = text.font;
    return box;
}

// Can be called again on the same layout: the earlier pieces and extents are cleared first.
void TextLayout::Build(FontCache& fonts, const std::vector<TextRun>& runs, const TextBox& box) {
    pieces.clear();
    inkRight = inkBottom = 0;
    linesWidth = linesHeight = 0;
    std::vector<cairo_scaled_font_t*> runFonts;
    std::vector<Token> tokens;
    for (size_t r = 0; r < runs.size(); ++r) {
        // The size never falls below one pixel: 14 units at scale 0.05 would be 0.7 and becomes 1.
        cairo_scaled_font_t* font = fonts.Get(box.family, runs[r].bold, runs[r].italic,
                                              std::max(1.0f, runs[r].size * box.scale));
        runFonts.push_back(font);
        const std::string& t = runs[r].text;
        size_t i = 0;
        while (i < t.size()) {
            size_t wordEnd = t.find_first_of(" \n", i);
            wordEnd = wordEnd == std::string::npos ? t.size() : wordEnd;
            size_t end = wordEnd;
            while (end < t.size() && t[end] == ' ') {
                ++end;
            }
            // The newline itself stays out of the token. "Hi  there\nyou" yields "Hi  ", "there"
            // with breakAfter set, and "you"; a blank line yields a zero-width token that still
            // carries its font's height.
            bool br = end < t.size() && t[end] == '\n';
            std::string_view s(t.data() + i, end - i);
            float ink = Advance(font, std::string_view(t.data() + i, wordEnd - i));
            tokens.push_back({r, i, end, Advance(font, s), ink, br});
            i = br ? end + 1 : end;
            if (br && i == t.size()) {
                tokens.push_back({r, i, i, 0, 0, false}); // an empty last line
            }
        }
    }

    std::vector<Line> lines;
    Line cur{0, 0};
    float penWidth = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& tk = tokens[k];
        // Compares the ink width, so trailing spaces cannot push a word down. In a box 100 wide,
        // words of width 50 and ink 45 fit twice (50 + 45 = 95), and the third starts a new line.
        // Requiring k > cur.first keeps at least one token per line, so an overlong word overflows
        // instead of looping or leaving an empty line. The half pixel absorbs rounding.
        if (box.wrap && k > cur.first && penWidth + tk.inkWidth > box.width + 0.5f) {
            cur.last = k;
            lines.push_back(cur);
            cur = Line{k, k};
            penWidth = 0;
        }
        // Spaces between words count, those after the last word do not, which keeps right-aligned
        // and centred lines true to their visible text.
        cur.width = penWidth + tk.inkWidth;
        penWidth += tk.width;
        if (tk.breakAfter) {
            cur.last = k + 1;
            lines.push_back(cur);
            cur = Line{k + 1, k + 1};
            penWidth = 0;
        }
    }
    if (cur.first < tokens.size()) {
        cur.last = tokens.size();
        lines.push_back(cur);
    }

    float total = 0;
    for (Line& l : lines) {
        for (size_t k = l.first; k < l.last; ++k) {
            cairo_font_extents_t fe;
            cairo_scaled_font_extents(runFonts[tokens[k].run], &fe);
            // The tallest ascent and the deepest descent are taken separately, so runs of
            // different sizes share one baseline without overlapping the next line at normal
            // spacing.
            l.ascent = std::max(l.ascent, static_cast<float>(fe.ascent));
            l.descent = std::max(l.descent, static_cast<float>(fe.descent));
        }
        if (l.first == l.last && !runFonts.empty()) {
            cairo_font_extents_t fe;
            cairo_scaled_font_extents(runFonts.back(), &fe);
            l.ascent = static_cast<float>(fe.ascent);
            l.descent = static_cast<float>(fe.descent);
        }
        l.height = (l.ascent + l.descent) * box.lineSpacing;
        total += l.height;
    }
    if (box.truncate) {
        // NOTE: the first line stays even when it does not fit, so a tight label still reads.
        float h = 0;
        size_t keep = 0;
        for (; keep < lines.size(); ++keep) {
            // In a box 50 high with lines of 20, two are kept: the third would reach 60. The total
            // then shrinks to 40, so alignment works on what remains.
            if (keep > 0 && h + lines[keep].height > box.height + 0.5f) {
                break;
            }
            h += lines[keep].height;
        }
        lines.resize(keep);
        total = h;
    }
    linesHeight = total;

    // The anchor's number is read as row * 3 + column, so the enum's order matters: 5 is row 1,
    // column 2, giving hx = 1 (right) and vy = 0.5 (middle).
    int a = static_cast<int>(box.alignment);
    float hx = (a % 3) * 0.5f, vy = (a / 3) * 0.5f;
    // Text taller than the box makes this negative unless it is top-aligned, so the overflow
    // spreads above the box too.
    float y = (box.height - total) * vy;
    for (const Line& l : lines) {
        float x = (box.width - l.width) * hx;
        float baseline = y + l.ascent;
        for (size_t k = l.first; k < l.last; ++k) {
            const Token& tk = tokens[k];
            const TextRun& run = runs[tk.run];
            if (tk.end > tk.begin) {
                cairo_glyph_t* glyphs = nullptr;
                int count = 0;
                // The glyph positions have x and the baseline built in, so Draw needs no further
                // offsets.
                std::string s = run.text.substr(tk.begin, tk.end - tk.begin);
                if (cairo_scaled_font_text_to_glyphs(
                        runFonts[tk.run], x, baseline, s.c_str(), static_cast<int>(s.size()),
                        &glyphs, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
                    TextPiece& p = pieces.emplace_back();
                    p.font = runFonts[tk.run];
                    p.hasColor = run.hasColor;
                    p.color = run.color;
                    p.glyphs.assign(glyphs, glyphs + count);
                    p.byteOffset = tk.begin;
                }
                // Cairo allocated this array and the piece has its own copy; freeing null after a
                // failure is harmless.
                cairo_glyph_free(glyphs);
            }
            // The pen moves by the full width, spaces included, even when the token produced no
            // piece.
            x += tk.width;
        }
        inkRight = std::max(inkRight, (box.width - l.width) * hx + l.width);
        linesWidth = std::max(linesWidth, l.width);
        y += l.height;
    }
    inkBottom = y;
}

void TextLayout::Draw(cairo_t* cr, Color base) const {
    for (const TextPiece& p : pieces) {
        // A run's own colour still takes the base alpha, so fading the text fades coloured parts
        // too: 0.5 over a base of 0.5 draws at 0.25.
        Color c = p.hasColor ? Color{p.color.r, p.color.g, p.color.b, p.color.a * base.a} : base;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_scaled_font(cr, p.font);
        cairo_show_glyphs(cr, p.glyphs.data(), static_cast<int>(p.glyphs.size()));
    }
}

} // namespace engine
