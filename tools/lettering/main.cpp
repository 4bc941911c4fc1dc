// pb_lettering: draws the pictures with lettering once per language of the localization table,
// as UI/Lettering/<picture>_<code>.png, for the screens' LocalizeImage components.
#include "engine/assets/TextAsset.hpp"
#include "engine/localization/LocalizationTable.hpp"

#include <CLI/CLI.hpp>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Colour parts run from 0 to 1, as Cairo takes them.
struct Rgb {
    double r, g, b;
};
constexpr Rgb Coral{1.0, 0.478, 0.42};
constexpr Rgb DarkCoral{0.80, 0.33, 0.30};
constexpr Rgb Cream{1.0, 0.973, 0.906};
constexpr Rgb Ink{0.231, 0.184, 0.361};

void Set(cairo_t* cr, Rgb c, double a = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// A ribbon: a wide band with notched ends folded behind it, a little lower.
void Ribbon(cairo_t* cr, double w, double h) {
    // For the 960 x 320 picture the band runs from y = 19.2 to 256 and the ends from about 90 to
    // 308, so the ends show below it.
    const double band = h * 0.74, top = h * 0.06, tail = w * 0.11;
    const double y0 = top + band * 0.3, y1 = top + band * 1.22;
    for (int side = 0; side < 2; ++side) {
        // The ends reach in to 1.8 tails (190 px) while the band starts at one tail (106 px). The
        // overlap is hidden because the band is painted afterwards; painting it first would put
        // the ends in front.
        double inner = side ? w - tail * 1.8 : tail * 1.8, outer = side ? w : 0;
        double notch = side ? w - tail * 0.45 : tail * 0.45;
        cairo_move_to(cr, inner, y0);
        cairo_line_to(cr, outer, y0);
        cairo_line_to(cr, notch, (y0 + y1) / 2);
        cairo_line_to(cr, outer, y1);
        cairo_line_to(cr, inner, y1);
        cairo_close_path(cr);
        Set(cr, DarkCoral);
        cairo_fill(cr);
    }
    const double r = band * 0.2;
    cairo_new_sub_path(cr);
    // Angles are in radians and, with y pointing down, grow clockwise, so the four arcs run from
    // the top left corner round the band and Cairo joins them with straight edges.
    cairo_arc(cr, tail + r, top + r, r, 3.14159, 4.71239);
    // Cairo raises an end angle that is below the start by full turns, so 4.71239 to 0 is a
    // quarter turn.
    cairo_arc(cr, w - tail - r, top + r, r, 4.71239, 0);
    cairo_arc(cr, w - tail - r, top + band - r, r, 0, 1.5708);
    cairo_arc(cr, tail + r, top + band - r, r, 1.5708, 3.14159);
    cairo_close_path(cr);
    Set(cr, Coral);
    cairo_fill(cr);
}

// The title in one line, or two when one would be too small to read from afar.
std::vector<std::string> Lines(cairo_t* cr, const std::string& title, double width, double& size) {
    // Gives the advance of the longest line at font size `s`. It leaves that size set on `cr`, so
    // the caller has to set the final one itself.
    auto widest = [cr](const std::vector<std::string>& lines, double s) {
        cairo_set_font_size(cr, s);
        double most = 0;
        for (const std::string& l : lines) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, l.c_str(), &e);
            most = std::max(most, e.x_advance);
        }
        return most;
    };
    std::vector<std::string> one{title};
    // Width grows in step with font size, so one measurement at 110 is enough. With 652.8 px to
    // fill, a title 1000 px wide at 110 comes out at about 71.8, which is under 78 and goes on to
    // be split.
    size = std::min(110.0, 110.0 * width / widest(one, 110));
    if (size >= 78) {
        return one;
    }
    // Picks the space nearest the middle, counted in bytes; on a tie the earlier one stays. "Hop
    // little frog" has 15 bytes and spaces at 3 and 10, which lie 4.5 and 2.5 from the middle, so
    // it becomes "Hop little" and "frog".
    size_t best = std::string::npos;
    for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 1)) {
        if (best == std::string::npos || std::abs(double(at) - title.size() / 2.0) <
                                             std::abs(double(best) - title.size() / 2.0)) {
            best = at;
        }
    }
    // A title without a space stays on one line at the small size already stored in `size`.
    if (best == std::string::npos) {
        return one;
    }
    std::vector<std::string> two{title.substr(0, best), title.substr(best + 1)};
    size = std::min(84.0, 84.0 * width / widest(two, 84));
    return two;
}

// Draws one picture and returns false if the PNG can't be written. A new ARGB32 surface starts out
// transparent, so what lies outside the ribbon stays see-through.
bool Draw(const std::string& title, const std::filesystem::path& out) {
    const int w = 960, h = 320;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    Ribbon(cr, w, h);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    double size = 0;
    // The text may take 652.8 px of the band's 748.8, which leaves 48 px on each side. The font
    // must be selected before this call, since Lines measures with it.
    std::vector<std::string> lines = Lines(cr, title, w * 0.68, size);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double lineHeight = fe.ascent + fe.descent * 0.6;
    // 0.43 of the height is 137.6, the middle of the ribbon's band. The block of lines is centred
    // there, and part of the ascent is added because Cairo places text by its baseline.
    double y = h * 0.43 - lineHeight * lines.size() / 2.0 + fe.ascent * 0.92;
    for (const std::string& line : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.c_str(), &e);
        cairo_move_to(cr, (w - e.x_advance) / 2, y);
        cairo_text_path(cr, line.c_str());
        Set(cr, Ink);
        cairo_set_line_width(cr, size * 0.14);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The stroke keeps the path so that the fill can use it again. The fill then covers the
        // inner half of the stroke, leaving an outline of 0.07 of the font size around the
        // letters.
        cairo_stroke_preserve(cr);
        Set(cr, Cream);
        cairo_fill(cr);
        y += lineHeight;
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(s, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"pb_lettering: draws the pictures with lettering for every language"};
    std::string assets = std::string(PB_SOURCE_DIR) + "/assets";
    cli.add_option("--assets", assets, "assets folder")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    const std::filesystem::path table =
        std::filesystem::path(assets) / "Resources/Localization/texts.csv";
    auto text = engine::ReadTextFile(table);
    if (!text) {
        std::fprintf(stderr, "pb_lettering: %s\n", text.ErrorText().c_str());
        return EXIT_FAILURE;
    }
    engine::LocalizationTable texts = engine::LocalizationTable::Parse(*text, table.string());
    // Problems in the table are printed but don't stop the run.
    for (const engine::TableProblem& p : texts.Problems()) {
        std::fprintf(stderr, "%s\n", texts.Describe(p).c_str());
    }
    // The table and the pictures both hang off `assets`, so --assets moves the input and the
    // output together.
    const std::filesystem::path out = std::filesystem::path(assets) / "Resources/UI/Lettering";
    std::filesystem::create_directories(out);
    // One row per picture: its file name and the key of its lettering.
    const std::pair<const char*, const char*> pictures[] = {{"Title", "book.title"}};
    int row = -1;
    for (auto [picture, key] : pictures) {
        if ((row = texts.Find(key)) < 0) {
            std::fprintf(stderr, "pb_lettering: no key %s in %s\n", key, table.c_str());
            return EXIT_FAILURE;
        }
        // The language's index picks both the table cell and the code in the file name. A failed
        // write ends the run and leaves the pictures drawn so far in place.
        for (size_t l = 0; l < texts.Languages().size(); ++l) {
            auto file = out / (std::string(picture) + "_" + texts.Languages()[l] + ".png");
            if (!Draw(texts.Cell(static_cast<size_t>(row), l), file)) {
                std::fprintf(stderr, "pb_lettering: cannot write %s\n", file.c_str());
                return EXIT_FAILURE;
            }
            std::printf("%s\n", file.c_str());
        }
    }
    return EXIT_SUCCESS;
}
