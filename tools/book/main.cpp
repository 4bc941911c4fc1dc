// pb_book: draws the book's page images (the pictures the targets are made from) and prints the
// whole book as a PDF or as A4 PNG sheets with each page's name under its picture; also draws
// the pictures of the page scenes' pop-up cards in the same style, and lays frames out as a
// labelled contact sheet.
#include "tools/book/BookPages.hpp"
#include "tools/book/PageArt.hpp"
#include "tools/common/TrackedFiles.hpp"

#include <CLI/CLI.hpp>
#include <cairo-pdf.h>
#include <cairo.h>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double A4Width = 595.28, A4Height = 841.89; // points
// Height over width of a page picture, the ratio of 1131 to 800, about 1.414. WritePages
// multiplies by it to get the image height, and DrawSheet divides by it when the sheet's height is
// the limit.
constexpr double PageAspect = 1131.0 / 800.0;

// Takes one palette index per pixel, rows top to bottom and packed with no padding, so `pixels`
// must hold w * h bytes. Each index must be below palette.size(), and an 8-bit palette image
// allows at most 256 entries. Returns false if the file cannot be opened, libpng reports an error,
// or closing fails.
bool WritePalettePng(const fs::path& file, int w, int h, const std::vector<png_color>& palette,
                     const std::vector<uint8_t>& pixels) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure in the calls below by jumping back to this point, where setjmp then
    // returns non-zero. This branch is therefore the single place that frees the structs and
    // closes the file after such an error.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        png_write_row(png, pixels.data() + static_cast<size_t>(y) * w);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here and has
    // to count as a failed write.
    return std::fclose(f) == 0;
}

// Writes an RGB24 Cairo image as an 8-bit indexed PNG: the pages are flat colours with soft edges,
// so the 256 most used colours hold them and the files stay small enough to ship.
bool WriteIndexedPng(cairo_surface_t* surface, const fs::path& file) {
    // Cairo may still hold pending drawing; it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // An RGB24 pixel is a 32-bit word in native byte order with an unused top byte. Masking that
    // byte off keeps one colour from being counted as several. Rows are found through the stride,
    // which Cairo chooses.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, data + static_cast<size_t>(y) * stride + x * 4, 4);
        return v & 0xffffffu;
    };
    std::unordered_map<uint32_t, uint32_t> counts;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ++counts[pixel(x, y)];
        }
    }
    // The hash map's order is unspecified, so equally frequent colours are ordered by value.
    // Without that tie-break, the choice of the last palette entries and the bytes of the file
    // could differ for the same picture.
    std::vector<std::pair<uint32_t, uint32_t>> byUse(counts.begin(), counts.end());
    std::sort(byUse.begin(), byUse.end(), [](auto& a, auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // With 256 colours or fewer, each colour gets its own entry and nothing is lost; beyond that,
    // the rarer ones are mapped to a neighbour below.
    size_t n = std::min<size_t>(256, byUse.size());
    std::vector<png_color> palette(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = byUse[i].first;
        palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                      static_cast<png_byte>(c)};
    }
    // The nearest entry is searched once per distinct colour, not once per pixel. A colour in the
    // palette finds itself at distance 0. Others take the smallest squared RGB distance: 0x102030
    // against 0x102033 gives 0 + 0 + 9 = 9. The strict comparison lets the more used entry win a
    // tie, and the largest possible distance, 3 * 255 * 255 = 195075, stays far below the starting
    // value.
    std::unordered_map<uint32_t, uint8_t> index;
    for (auto& [c, count] : byUse) {
        int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        int best = 0, bestD = 1 << 30;
        for (size_t i = 0; i < n; ++i) {
            int dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        index[c] = static_cast<uint8_t>(best);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel's colour was counted above, so this lookup always finds an existing
            // entry.
            pixels[static_cast<size_t>(y) * w + x] = index[pixel(x, y)];
        }
    }
    return WritePalettePng(file, w, h, palette, pixels);
}

// Says which file was written, or that it could not be.
bool Reported(bool written, const fs::path& file) {
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// A picture drawn by `draw` on a new Cairo image of `format`, written to `file` by `write`.
template <typename Draw>
bool DrawToFile(cairo_format_t format, int width, int height, const fs::path& file, Draw draw,
                bool (*write)(cairo_surface_t*, const fs::path&)) {
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    bool ok = write(surface, file);
    cairo_surface_destroy(surface);
    return Reported(ok, file);
}

// Collects the full list of target files first, so that MayOverwrite decides on the whole set
// before anything is written. The paths listed here must match those built in the second loop. A
// failed write ends the run, and pages written before it stay on disk.
bool WritePages(const fs::path& out, int width, bool force) {
    std::vector<fs::path> files;
    for (const book::PageInfo& page : book::BookPages()) {
        files.push_back(out / page.folder / (page.name + ".png"));
    }
    if (!tools::MayOverwrite("pb_book pages", files, force)) {
        return false;
    }
    // Rounds to the nearest pixel: a width of 800 gives 1131, a width of 100 gives 141.
    int height = static_cast<int>(width * PageAspect + 0.5);
    for (const book::PageInfo& page : book::BookPages()) {
        fs::path dir = out / page.folder;
        // The error is not tested here: if the folder could not be made, opening the file in it
        // fails and Reported prints the path.
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!DrawToFile(
                CAIRO_FORMAT_RGB24, width, height, dir / (page.name + ".png"),
                [&](cairo_t* cr) { book::DrawPage(cr, page, width, height); }, WriteIndexedPng)) {
            return false;
        }
    }
    return true;
}

// One picture per tile, scaled to fit, its label under it: a contact sheet of frames.
bool WriteContactSheet(const fs::path& out, const std::vector<std::string>& tiles, int columns,
                       int tileWidth) {
    if (tiles.empty()) {
        std::fprintf(stderr, "pb_book contact: no tiles\n");
        return false;
    }
    struct Tile {
        std::string label;
        cairo_surface_t* picture;
    };
    std::vector<Tile> loaded;
    double aspect = 16.0 / 9.0;
    for (const std::string& t : tiles) {
        // Splits at the first '=', so a file name may contain one but a label may not: "a=b=c.png"
        // is label "a" and file "b=c.png".
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "pb_book contact: %s is not LABEL=FILE\n", t.c_str());
            return false;
        }
        std::string file = t.substr(eq + 1);
        cairo_surface_t* picture = cairo_image_surface_create_from_png(file.c_str());
        // On failure Cairo returns a surface in an error state, not null, so the status must be
        // asked and the surface still destroyed, along with the pictures loaded before it.
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "pb_book contact: cannot read %s\n", file.c_str());
            cairo_surface_destroy(picture);
            for (Tile& l : loaded) {
                cairo_surface_destroy(l.picture);
            }
            return false;
        }
        // The first picture sets the tile shape for the whole sheet. Later pictures with other
        // proportions are stretched to it, since sx and sy are worked out separately.
        if (loaded.empty()) {
            aspect = static_cast<double>(cairo_image_surface_get_height(picture)) /
                     cairo_image_surface_get_width(picture);
        }
        loaded.push_back({t.substr(0, eq), picture});
    }
    const int gap = 6, labelHeight = 20;
    const int tileHeight = static_cast<int>(tileWidth * aspect + 0.5);
    // Rounds up so that a part-filled last row gets its space: 10 tiles in 8 columns give (10 + 7)
    // / 8 = 2 rows.
    const int rows = (static_cast<int>(loaded.size()) + columns - 1) / columns;
    // One gap before the first tile and one after each: 8 columns of 120 pixels give 6 + 8 * 126 =
    // 1014.
    const int width = gap + columns * (tileWidth + gap);
    const int height = gap + rows * (tileHeight + labelHeight + gap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.23, 0.18, 0.36);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    for (size_t i = 0; i < loaded.size(); ++i) {
        // Tiles fill row by row. With 8 columns of 120 pixels, tile 9 falls in column 1 of row 1,
        // so x = 6 + 126 = 132.
        int x = gap + static_cast<int>(i % columns) * (tileWidth + gap);
        int y = gap + static_cast<int>(i / columns) * (tileHeight + labelHeight + gap);
        // The save and restore pair confines the clip and scale to this tile, so the label and the
        // next tile are placed in sheet pixels again.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, tileWidth, tileHeight);
        cairo_clip(cr);
        double sx =
            static_cast<double>(tileWidth) / cairo_image_surface_get_width(loaded[i].picture);
        double sy =
            static_cast<double>(tileHeight) / cairo_image_surface_get_height(loaded[i].picture);
        // Order matters: moving before scaling keeps x and y in sheet pixels, and the source is
        // set last because Cairo fixes a pattern to the transformation in force at that moment.
        cairo_translate(cr, x, y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, loaded[i].picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, loaded[i].label.c_str(), &ext);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Subtracting the bearing centres the visible ink, not the pen position. A label wider
        // than its tile sticks out equally on both sides, as the clip is gone by now. The baseline
        // lies 15 pixels below the picture.
        cairo_move_to(cr, x + (tileWidth - ext.width) / 2 - ext.x_bearing,
                      y + tileHeight + labelHeight * 0.75);
        cairo_show_text(cr, loaded[i].label.c_str());
        cairo_surface_destroy(loaded[i].picture);
    }
    cairo_destroy(cr);
    bool ok = WriteIndexedPng(sheet, out);
    cairo_surface_destroy(sheet);
    return Reported(ok, out);
}

// A Cairo image (premultiplied) as an RGBA PNG with straight alpha.
bool WriteRgbaPng(cairo_surface_t* surface, const fs::path& file) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, data + static_cast<size_t>(y) * stride + x * 4, 4);
            uint32_t a = v >> 24;
            // Undoes the premultiplication, rounding to nearest: c = 64 at a = 128 gives (16320 +
            // 64) / 128 = 128. Premultiplied channels do not exceed alpha, so the result fits a
            // byte. Fully transparent pixels become 0, which avoids dividing by zero.
            auto straight = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
            uint8_t* o = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            o[0] = static_cast<uint8_t>(straight((v >> 16) & 255));
            o[1] = static_cast<uint8_t>(straight((v >> 8) & 255));
            o[2] = static_cast<uint8_t>(straight(v & 255));
            o[3] = static_cast<uint8_t>(a);
        }
    }
    // libpng's simplified API wants the struct zeroed and its version set. The row stride of 0 in
    // the call below means tightly packed rows, as `rgba` is laid out.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Uses ARGB32 together with WriteRgbaPng, so the transparent surroundings of a card survive in the
// file. Existing card files are replaced without asking MayOverwrite, and the first failed write
// ends the run.
bool WriteCards(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const book::CardInfo& card : book::Cards()) {
        if (!DrawToFile(
                CAIRO_FORMAT_ARGB32, card.width, card.height,
                out / (std::string(card.name) + ".png"),
                [&](cairo_t* cr) { book::DrawCard(cr, card); }, WriteRgbaPng)) {
            return false;
        }
    }
    return true;
}

// One sheet: the picture centred with a margin, the page's target name underneath.
void DrawSheet(cairo_t* cr, const book::PageInfo& page, double sheetW, double sheetH) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Margin, label strip and text size are fractions of the sheet, so the layout is the same in
    // PDF points and in pixels at any resolution.
    double margin = sheetW * 0.06;
    double label = sheetH * 0.05;
    double w = sheetW - 2 * margin;
    double h = w * PageAspect;
    // Fits the width first and falls back to the height if the picture would run into the label
    // strip. On A4 in points, w = 523.8 would need h = 740.6, but only 728.4 is free, so h becomes
    // 728.4 and w 515.2.
    if (h > sheetH - 2 * margin - label) {
        h = sheetH - 2 * margin - label;
        w = h / PageAspect;
    }
    double x = (sheetW - w) / 2, y = margin;
    // DrawPage fills a rectangle starting at (0, 0), so the origin is moved to the picture's
    // corner and drawing is clipped to it. The restore brings back sheet coordinates for the
    // label.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    book::DrawPage(cr, page, w, h);
    cairo_restore(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, label * 0.45);
    std::string text = page.name + "  (page " + std::to_string(page.number) + ")";
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, sheetW / 2 - ext.width / 2 - ext.x_bearing, y + h + label * 0.75);
    cairo_show_text(cr, text.c_str());
}

// Puts each book page on its own A4 page; cairo_show_page emits the finished one and starts the
// next.
bool PrintPdf(const fs::path& file) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), A4Width, A4Height);
    cairo_t* cr = cairo_create(surface);
    for (const book::PageInfo& page : book::BookPages()) {
        DrawSheet(cr, page, A4Width, A4Height);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the status is read only afterwards, and before
    // the surface is destroyed. Cairo keeps the first error, so this one check also covers
    // failures during drawing.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), cairo_status_to_string(status));
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Needs `out` to exist already; main creates it. A point is 1/72 inch, so 150 dpi gives sheets of
// 1240 x 1754 pixels. Stops at the first sheet that cannot be written.
bool PrintSheets(const fs::path& out, int dpi) {
    int w = static_cast<int>(A4Width / 72.0 * dpi + 0.5),
        h = static_cast<int>(A4Height / 72.0 * dpi + 0.5);
    for (const book::PageInfo& page : book::BookPages()) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        DrawSheet(cr, page, w, h);
        cairo_destroy(cr);
        char name[32];
        // The zero-padded number makes the files sort in page order up to page 99: page 3 starts
        // with "sheet_03_".
        std::snprintf(name, sizeof name, "sheet_%02d_", page.number);
        fs::path file = out / (name + page.name + ".png");
        // Cairo's own PNG writer keeps the full colours, without the 256-colour limit of
        // WriteIndexedPng.
        cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(),
                         cairo_status_to_string(status));
            return false;
        }
        std::printf("%s\n", file.c_str());
    }
    return true;
}

} // namespace

// Options are bound to local variables that hold the defaults until parsing overwrites them.
// Exactly one subcommand must be given; its result becomes exit code 0 or 1.
int main(int argc, char** argv) {
    CLI::App app{"Draws the book's page images and prints the book"};
    app.require_subcommand(1);

    std::string pagesOut = std::string(PB_SOURCE_DIR) + "/assets/book";
    int width = 800;
    auto* pages = app.add_subcommand("pages", "write every page image as <out>/<pack>/<name>.png");
    pages->add_option("--out", pagesOut, "output folder")->capture_default_str();
    bool force = false;
    pages->add_flag("--force", force, "overwrite page images tracked in the source tree");
    pages->add_option("--width", width, "page width in pixels")
        ->capture_default_str()
        ->check(CLI::Range(100, 4000));

    std::string printOut;
    std::string format = "pdf";
    int dpi = 150;
    auto* print = app.add_subcommand("print", "print the book: book.pdf or A4 PNG sheets");
    print->add_option("out", printOut, "output folder")->required();
    print->add_option("--format", format, "pdf, png or both")
        ->check(CLI::IsMember({"pdf", "png", "both"}))
        ->capture_default_str();
    print->add_option("--dpi", dpi, "resolution of PNG sheets")
        ->check(CLI::Range(50, 600))
        ->capture_default_str();

    std::string cardsOut = std::string(PB_SOURCE_DIR) + "/assets/Resources/Textures/PopUp";
    auto* cards =
        app.add_subcommand("cards", "write the pop-up cards' pictures as <out>/<name>.png");
    cards->add_option("--out", cardsOut, "output folder")->capture_default_str();

    std::string contactOut;
    std::vector<std::string> contactTiles;
    int columns = 8, tileWidth = 120;
    auto* contact = app.add_subcommand(
        "contact", "lay pictures out as a labelled contact sheet (an indexed PNG)");
    contact->add_option("--out", contactOut, "the sheet's file")->required();
    contact->add_option("--columns", columns, "tiles per row")
        ->capture_default_str()
        ->check(CLI::Range(1, 20));
    contact->add_option("--tile", tileWidth, "tile width in pixels")
        ->capture_default_str()
        ->check(CLI::Range(16, 1000));
    contact->add_option("tiles", contactTiles, "LABEL=FILE.png, in order")->required();

    // Returns from main by itself on a bad command line and also after --help, so the code below
    // runs only with options that passed their checks.
    CLI11_PARSE(app, argc, argv);

    if (*contact) {
        return WriteContactSheet(contactOut, contactTiles, columns, tileWidth) ? 0 : 1;
    }

    if (*pages) {
        return WritePages(pagesOut, width, force) ? 0 : 1;
    }
    if (*cards) {
        return WriteCards(cardsOut) ? 0 : 1;
    }
    // With the other three subcommands handled above, only "print" gets here.
    std::error_code ec;
    fs::create_directories(printOut, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", printOut.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = true;
    if (format == "pdf" || format == "both") {
        ok = PrintPdf(fs::path(printOut) / "book.pdf") && ok;
    }
    if (format == "png" || format == "both") {
        // The call stands before `&& ok`, so with "both" the sheets are still printed after a
        // failed PDF, while the failure is kept for the exit code.
        ok = PrintSheets(printOut, dpi) && ok;
    }
    return ok ? 0 : 1;
}
