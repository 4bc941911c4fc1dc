// pb_icon OUT: draws the application's icon, an open picture book with a star above it, as
// OUT/picturebook.svg and OUT/<N>x<N>/picturebook.png for the usual sizes.
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// In a 256-unit square.
void Draw(cairo_t* cr, double size) {
    // All coordinates below are in the 256-unit square; at size 32 the factor is 0.125, so the
    // corner radius of 48 becomes 6 pixels.
    cairo_scale(cr, size / 256.0, size / 256.0);
    // The rounded tile.
    const double r = 48;
    // Starting a fresh sub-path keeps cairo from joining an earlier point to the first arc. The
    // arcs themselves are linked by the straight edges cairo adds between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 256 - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, 256 - r, 256 - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, 256 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.18, 0.15, 0.24);
    cairo_fill(cr);
    // Two pages, bent at the spine.
    for (int side : {-1, 1}) {
        // Both pages start at the spine, x 128, and side mirrors them: -1 puts the outer edge at
        // 28 and 1 puts it at 228.
        cairo_move_to(cr, 128, 200);
        cairo_curve_to(cr, 128 + side * 30, 180, 128 + side * 70, 182, 128 + side * 100, 196);
        cairo_line_to(cr, 128 + side * 100, 96);
        cairo_curve_to(cr, 128 + side * 70, 82, 128 + side * 30, 80, 128, 100);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, side < 0 ? 1.0 : 0.96, side < 0 ? 0.95 : 0.90, 0.82);
        cairo_fill(cr);
    }
    // A star rising out of the book.
    cairo_set_source_rgb(cr, 1.0, 0.76, 0.30);
    // Ten corners, 36 degrees apart, alternate between radius 34 and 14 to give five points. The
    // first is straight up, at (128, 36).
    for (int i = 0; i < 10; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 5;
        double radius = i % 2 == 0 ? 34 : 14;
        double x = 128 + radius * std::cos(angle);
        double y = 70 + radius * std::sin(angle);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pb_icon OUT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    cairo_surface_t* svg = cairo_svg_surface_create((out / "picturebook.svg").c_str(), 256, 256);
    cairo_t* cr = cairo_create(svg);
    Draw(cr, 256);
    cairo_destroy(cr);
    // The context holds a reference to the surface, so both must be released before cairo finishes
    // the SVG file.
    cairo_surface_destroy(svg);
    for (int size : {32, 48, 64, 128, 256, 512}) {
        const fs::path folder = out / (std::to_string(size) + "x" + std::to_string(size));
        // The error code keeps a failure from throwing; a folder that could not be made shows up
        // as the failed PNG write below.
        fs::create_directories(folder, ec);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cr = cairo_create(png);
        Draw(cr, size);
        cairo_destroy(cr);
        if (cairo_surface_write_to_png(png, (folder / "picturebook.png").c_str()) !=
            CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "pb_icon: cannot write into %s\n", folder.c_str());
            cairo_surface_destroy(png);
            return 1;
        }
        cairo_surface_destroy(png);
    }
    return 0;
}
