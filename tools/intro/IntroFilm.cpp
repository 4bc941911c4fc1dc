/*
 * Paints single frames of the intro film, with the motion worked out from the time t rather than
 * carried over from the previous frame. The constructor renders two book pages once into image
 * surfaces that FilmArt owns, and each frame only scales them into the open book. DrawFrame calls
 * the scene functions from back to front, so their order decides what covers what, and ends with
 * the fades over the whole picture. The scene functions share the coordinates of the book's spine,
 * from which the stars and the characters start.
 */
#include "tools/intro/IntroFilm.hpp"

#include "tools/book/BookPages.hpp"
#include "tools/book/PageArt.hpp"
#include "tools/intro/Timeline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tools::intro {

namespace {

using book::FigureKind;

constexpr double Pi = 3.141592653589793;

struct Rgb {
    double r, g, b;
};

constexpr Rgb Ink{0.08, 0.08, 0.1};
constexpr Rgb Cream{0.98, 0.94, 0.85};
constexpr Rgb Coral{1.00, 0.48, 0.42};
// What the first screen after the film shows behind its notice (the loading screen's sky under
// the notice's shade): the film fades into it.
constexpr Rgb LoadingBackdrop{62 / 255.0, 77 / 255.0, 121 / 255.0};

// Blends each channel linearly: k 0 gives a, 1 gives b, and 0.5 between 0.2 and 0.6 gives 0.4. k
// is not clamped, so it should stay within 0 to 1.
Rgb Mix(Rgb a, Rgb b, double k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}
void Set(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}
// Fills the current path and then outlines it. The fill has to preserve the path for the stroke,
// and the stroke consumes it, so the caller is left with an empty path.
void FillInk(cairo_t* cr, Rgb c, double line = 2.0) {
    Set(cr, c);
    cairo_fill_preserve(cr);
    Set(cr, Ink);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 3 * Pi / 2);
    cairo_close_path(cr);
}
// Draws a four-pointed star. Both control points of each side sit close to the centre on the
// diagonal, which pulls the side inward: with r 10 they are only 1.2 units away from it on each
// axis. Stars too small or too faint to see are skipped.
void Sparkle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
    if (r <= 0.1 || alpha <= 0) {
        return;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
    Set(cr, c, alpha);
    cairo_fill(cr);
}
// A book figure scaled about its own centre.
void Figure(cairo_t* cr, FigureKind kind, double x, double y, double s, uint32_t seed,
            double scale = 1, double angle = 0) {
    // A figure that has not begun to grow is skipped, as is one whose scale is zero or negative.
    if (scale <= 0.01) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // The origin already lies at x, y, so the rotation turns the figure in place. The scale
    // applies to the last argument as well as the size: a figure of 100 at scale 0.5 is drawn with
    // 50 and 1.1.
    book::DrawFigure(cr, kind, 0, 0, s * scale, seed, 2.2 * scale);
    cairo_restore(cr);
}

// --- the scenery --------------------------------------------------------------------------

void Sky(cairo_t* cr, double t) {
    // Dawn warms into a golden morning over the first seconds.
    double k = Ease(Phase(t, 0, 3.5));
    Rgb top = Mix({0.96, 0.55, 0.48}, {1.00, 0.72, 0.42}, k);
    Rgb middle = Mix({1.00, 0.74, 0.58}, {1.00, 0.86, 0.58}, k);
    Rgb low = Mix({1.00, 0.88, 0.72}, {1.00, 0.96, 0.80}, k);
    // The gradient ends at y 720; anything lower keeps the last colour, since cairo extends
    // gradients that way by default.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 720);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, middle.r, middle.g, middle.b);
    cairo_pattern_add_color_stop_rgb(g, 1, low.r, low.g, low.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// The sun rises behind the hills and keeps a slow, breathing glow and turning rays of light.
void Sun(cairo_t* cr, double t) {
    double rise = EaseOutBack(Phase(t, 0.2, 2.2), 1.2);
    // A rise of 0 puts the sun at y 760, 0.5 at 475 and 1 at 190; a value above 1 would lift it
    // past its resting place.
    double x = 410, y = 760 - (760 - 190) * rise;
    const int rays = 14;
    for (int i = 0; i < rays; ++i) {
        // Each of the 14 rays has a slot of about 0.45 radians and fills 40 percent of it, leaving
        // gaps between them. The t term turns the whole set, taking about 52 seconds for a full
        // circle.
        double a = t * 0.12 + i * 2 * Pi / rays;
        cairo_move_to(cr, x, y);
        cairo_arc(cr, x, y, 1100, a, a + Pi / rays * 0.8);
        cairo_close_path(cr);
    }
    cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 60, x, y, 900);
    // The light is scaled by rise, so the rays brighten as the sun comes up. All the wedges form
    // one path and are filled together.
    cairo_pattern_add_color_stop_rgba(light, 0, 1.0, 0.96, 0.75, 0.28 * rise);
    cairo_pattern_add_color_stop_rgba(light, 1, 1.0, 0.96, 0.75, 0);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    // The radius swings between 138 and 162 about every 2.6 seconds. The gradient ends at the same
    // radius as the circle, so the glow fades to nothing at its rim instead of showing an edge.
    double glow = 150 + 12 * std::sin(t * 2.4);
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 20, x, y, glow);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.93, 0.55, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.80, 0.45, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, glow, 0, 2 * Pi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    Figure(cr, FigureKind::Sun, x, y, 210, 11, 1, std::sin(t * 1.3) * 0.06);
}

void Clouds(cairo_t* cr, double t) {
    const struct {
        double x, y, s, speed;
        uint32_t seed;
    } clouds[] = {{90, 150, 200, 9, 3}, {300, 90, 150, 6, 8}, {-60, 330, 170, 12, 5}};
    for (const auto& c : clouds) {
        // Speed is in units per second: the first cloud moves from x 90 to 180 in ten seconds.
        // Clouds do not wrap around.
        double x = c.x + c.speed * t;
        Figure(cr, FigureKind::Cloud, x, c.y, c.s, c.seed);
    }
}

// Adds five humps, each 150 wide, to a filled shape. A hump begins and ends at base and has both
// control points at one height, so a positive sine makes a rise and a negative one a dip. The left
// and bottom edges lie 20 units outside the picture, which keeps their ink outline out of sight.
void Hill(cairo_t* cr, double base, double amplitude, double phase, Rgb color) {
    cairo_move_to(cr, -20, Height + 20);
    cairo_line_to(cr, -20, base);
    for (int i = 0; i <= 4; ++i) {
        double x0 = -20 + i * 150.0;
        cairo_curve_to(cr, x0 + 50, base - amplitude * std::sin(phase + i * 1.7), x0 + 100,
                       base - amplitude * std::sin(phase + i * 1.7), x0 + 150, base);
    }
    cairo_line_to(cr, Width + 20, Height + 20);
    cairo_close_path(cr);
    FillInk(cr, color, 2.5);
}

void Meadow(cairo_t* cr, double t) {
    // The far hill goes first so that the nearer one overlaps it.
    Hill(cr, 690, 50, 0.6, {0.55, 0.78, 0.24});
    Hill(cr, 770, 40, 2.1, {0.62, 0.90, 0.55});
    // Flowers pop up along the front hill, one after the other.
    const struct {
        double x, y;
        uint32_t seed;
    } flowers[] = {{40, 820, 21}, {500, 800, 22}, {120, 915, 23}, {450, 920, 24}, {20, 930, 25}};
    for (size_t i = 0; i < std::size(flowers); ++i) {
        // Each flower starts 0.18 seconds after the one before, from 0.8 for the first to 1.52 for
        // the fifth. Adding i to the sway keeps them from swinging in step.
        double grow = EaseOutBack(Phase(t, 0.8 + 0.18 * i, 0.5), 2.0);
        double sway = std::sin(t * 2 + i) * 0.08;
        Figure(cr, FigureKind::Flower, flowers[i].x, flowers[i].y, 70, flowers[i].seed, grow, sway);
    }
}

// --- the book -----------------------------------------------------------------------------

constexpr double PageW = 190, PageH = 250;
constexpr double BookX = 270, BookY = 735; // the middle of the spine once open

// Draws the cover with the spine at x 0 and the vertical middle at y 0; the caller places it and
// squeezes it for the turn.
void Cover(cairo_t* cr, double w) {
    RoundedRect(cr, 0, -PageH / 2, w, PageH, 12);
    FillInk(cr, Coral, 3);
    // A band and a star on the cover, and the title in cream.
    cairo_rectangle(cr, 16, -PageH / 2 + 3, 14, PageH - 6);
    Set(cr, {0.90, 0.36, 0.33});
    cairo_fill(cr);
    book::DrawFigure(cr, FigureKind::Star, w * 0.58, -30, 120, 4, 2.0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 24);
    const char* lines[] = {"My Picture", "Book"};
    for (int i = 0; i < 2; ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, lines[i], &e);
        // Centres the visible ink rather than the advance, which is why the bearing is taken off
        // too. With w 190 the centre is 110.2, so a text 60 wide with a bearing of 2 starts at
        // 78.2.
        cairo_move_to(cr, w * 0.58 - e.width / 2 - e.x_bearing, 60 + i * 30);
        Set(cr, Cream);
        cairo_show_text(cr, lines[i]);
    }
}

void PagePicture(cairo_t* cr, cairo_surface_t* page, double x, double w) {
    cairo_save(cr);
    RoundedRect(cr, x, -PageH / 2, w, PageH, 6);
    Set(cr, Cream);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Without a picture the page stays plain cream.
    if (page) {
        double pw = cairo_image_surface_get_width(page);
        double ph = cairo_image_surface_get_height(page);
        cairo_translate(cr, x + 8, -PageH / 2 + 8);
        cairo_scale(cr, (w - 16) / pw, (PageH - 16) / ph);
        cairo_set_source_surface(cr, page, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // The outline is drawn after the restore has lifted the clip, which would otherwise cut off
    // the outer half of the line. The path is built again because the earlier one was used up by
    // the clip.
    RoundedRect(cr, x, -PageH / 2, w, PageH, 6);
    Set(cr, Ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

} // namespace

// Renders the two pages once, at a higher resolution than the book shows them, so that frames need
// only scale an image. A name that is not among the book's pages gives a null surface, which
// PagePicture draws as a blank page.
FilmArt::FilmArt() {
    auto draw = [](const char* name) {
        for (const book::PageInfo& page : book::BookPages()) {
            if (page.name == name) {
                cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 566);
                cairo_t* cr = cairo_create(s);
                book::DrawPage(cr, page, 400, 566);
                // Releasing the context leaves the surface with one reference, which passes to the
                // member and is dropped in the destructor.
                cairo_destroy(cr);
                return s;
            }
        }
        return static_cast<cairo_surface_t*>(nullptr);
    };
    leftPage_ = draw("ARmerker0");
    rightPage_ = draw("marker007");
}

FilmArt::~FilmArt() {
    // Cairo accepts null here, so a page that was not found needs no check.
    cairo_surface_destroy(leftPage_);
    cairo_surface_destroy(rightPage_);
}

namespace {

// The book drops onto the hill, then its cover swings open to the left.
void Book(cairo_t* cr, double t, cairo_surface_t* left, cairo_surface_t* right) {
    double land = EaseOutBack(Phase(t, 1.0, 1.0), 1.4);
    double open = Ease(Phase(t, 2.1, 0.9));
    // At land 0 the middle of the book is at y 1255, and it reaches 735 when land is 1.
    double y = BookY + (1 - land) * 520;
    // A closed book is only one page wide, so its spine starts at 175 to centre it on BookX. It
    // slides to 270 as the cover opens and the left page takes up the other side.
    double spine = BookX - PageW / 2 * (1 - open);

    // Its shadow on the grass.
    cairo_save(cr);
    cairo_translate(cr, spine + PageW * (open - 0.5) * 0.0, BookY + PageH / 2 + 12);
    // Squashes a unit circle into an ellipse, whose half width grows from about 118 closed to 236
    // open. The path survives the restore below, so it can be filled afterwards in normal
    // coordinates.
    cairo_scale(cr, PageW * (1 + open) * 0.62, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
    Set(cr, {0.25, 0.45, 0.15}, 0.35 * land);
    cairo_fill(cr);

    cairo_save(cr);
    cairo_translate(cr, 0, y);
    // The pages under the cover, and their edges.
    RoundedRect(cr, spine + 4, -PageH / 2 + 6, PageW, PageH, 8);
    FillInk(cr, {0.93, 0.88, 0.76}, 2.5);
    // The right page is painted in every frame; until the cover turns, it is simply hidden beneath
    // it.
    PagePicture(cr, right, spine, PageW);
    double angle = open * Pi;
    // The cosine gives the width of the turning cover as seen from the front: 190 when closed,
    // about 134 a quarter of the way, 0 when upright and -190 when fully open. A negative width
    // means it lies to the left of the spine.
    double w = PageW * std::cos(angle);
    // NOTE: the far edge of the turning cover grows a little, for a hint of depth.
    double lift = 1 + 0.1 * std::sin(angle);
    cairo_save(cr);
    cairo_translate(cr, spine, 0);
    cairo_scale(cr, 1, lift);
    // The front shows before the upright point and the left page after it. Within half a unit of
    // upright nothing is drawn, which also avoids a scale of zero that cairo would reject.
    if (w > 0.5) {
        // Scaling the drawing, rather than passing a smaller width, narrows the title and the star
        // along with the cover.
        cairo_scale(cr, w / PageW, 1);
        Cover(cr, PageW);
    } else if (w < -0.5) {
        // The left page starts at w and runs to the spine, so its width is passed as -w to stay
        // positive.
        PagePicture(cr, left, w, -w);
    }
    cairo_restore(cr);
    cairo_restore(cr);
}

// Stars burst out of the book as it opens.
void Burst(cairo_t* cr, double t) {
    double k = Phase(t, 2.8, 1.2);
    if (k <= 0 || k >= 1) {
        return;
    }
    const Rgb colors[] = {{1.0, 0.82, 0.15}, {1, 1, 1}, {0.98, 0.55, 0.13}, {0.96, 0.62, 0.70}};
    for (int i = 0; i < 14; ++i) {
        // Fans the 14 stars evenly around straight up, from -1.3 to 1.3 radians, or about 74
        // degrees to either side.
        double a = -Pi / 2 + (i - 6.5) * 0.2;
        // The sine varies the reach from star to star, so they do not form a perfect arc.
        double d = 40 + 260 * EaseOut(k) * (0.7 + 0.3 * std::sin(i * 2.3));
        double x = BookX + std::cos(a) * d, y = BookY - 60 + std::sin(a) * d * 0.9;
        // Stars shrink and fade as they fly: at k 0.5 the radius is 11.2 and the opacity 0.75. The
        // opacity reaches 0 at k 1, so stopping there causes no jump.
        Sparkle(cr, x, y, 16 * (1 - k * 0.6), colors[i % 4], 1 - k * k);
    }
}

// The characters that come out of the book: each flies from the pages to its place and then
// keeps moving gently.
void Characters(cairo_t* cr, double t) {
    const struct {
        FigureKind kind;
        double at, x, y, s;
        uint32_t seed;
    } cast[] = {
        {FigureKind::AnimalFace, 3.0, 105, 540, 150, 2},
        {FigureKind::Balloon, 3.25, 480, 500, 130, 14},
        {FigureKind::Butterfly, 3.5, 390, 545, 100, 7},
        {FigureKind::Heart, 3.75, 250, 535, 100, 6},
        {FigureKind::Bird, 4.0, 110, 250, 110, 9},
    };
    for (size_t i = 0; i < std::size(cast); ++i) {
        const auto& c = cast[i];
        double k = Phase(t, c.at, 0.7);
        if (k <= 0) {
            continue;
        }
        double fly = EaseOut(k);
        // Seconds since the flight ended; negative while the character is still on its way.
        double idle = t - c.at - 0.7;
        double x = BookX + (c.x - BookX) * fly;
        // Moves from 40 above the spine's middle to the character's place, with the sine adding a
        // hop of 90 units halfway that is zero at both ends.
        double y = BookY - 40 + (c.y - BookY + 40) * fly - std::sin(Pi * k) * 90;
        double bob = idle > 0 ? std::sin(idle * 3.0 + i) * 6 : 0;
        double angle = 0;
        double scale = 0.25 + 0.75 * EaseOutBack(k, 2.2);
        // The drift is measured from landing, so it starts at zero and joins the flight without a
        // jump. Two seconds later the balloon is 56 units higher.
        if (c.kind == FigureKind::Balloon && idle > 0) {
            y -= idle * 28; // it keeps rising
            angle = std::sin(idle * 2.0) * 0.08;
        } else if (c.kind == FigureKind::Bird && idle > 0) {
            x += idle * 40; // and flies on across the sky
            angle = std::sin(idle * 8) * 0.05;
        } else if (c.kind == FigureKind::Butterfly) {
            angle = std::sin(t * 9) * 0.12;
        } else if (c.kind == FigureKind::Heart) {
            scale *= 1 + 0.06 * std::sin(t * 7);
        }
        Figure(cr, c.kind, x, y + bob, c.s, c.seed, scale, angle);
    }
}

void Title(cairo_t* cr, double t) {
    const std::string lines[] = {"My Picture", "Book"};
    const double sizes[] = {76, 92};
    const double baselines[] = {350, 445};
    const Rgb colors[] = {{0.93, 0.26, 0.21}, {0.98, 0.55, 0.13}, {1.00, 0.82, 0.15},
                          {0.55, 0.78, 0.24}, {0.13, 0.69, 0.75}, {0.20, 0.45, 0.85},
                          {0.42, 0.30, 0.75}, {0.85, 0.35, 0.65}};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    int n = 0;
    for (int line = 0; line < 2; ++line) {
        cairo_set_font_size(cr, sizes[line]);
        cairo_text_extents_t whole;
        cairo_text_extents(cr, lines[line].c_str(), &whole);
        // The advance of the whole line centres it, and x then moves on letter by letter.
        double x = Width / 2.0 - whole.x_advance / 2;
        for (char ch : lines[line]) {
            // Each byte becomes a string of its own, which works for plain ASCII only; a
            // multi-byte UTF-8 character would be split.
            const char glyph[2] = {ch, 0};
            cairo_text_extents_t e;
            cairo_text_extents(cr, glyph, &e);
            if (ch != ' ') {
                // n counts the letters over both lines, so the second line follows on from the
                // first. The last of the 13 letters starts at 5.44 and settles at 6.04.
                double k = Phase(t, 4.6 + n * 0.07, 0.6);
                if (k > 0) {
                    // An eased value of 0 puts the letter 420 units above its baseline, and 1 puts
                    // it on it.
                    double drop = (1 - EaseOutBack(k, 1.8)) * -420;
                    // The last factor brings the wave in gradually from 5.8 seconds, and the n
                    // term makes it travel along the letters.
                    double wave = std::sin(t * 3 - n * 0.6) * 4 * Phase(t, 5.8, 0.5);
                    cairo_save(cr);
                    cairo_move_to(cr, x, baselines[line] + drop + wave);
                    cairo_text_path(cr, glyph);
                    cairo_restore(cr);
                    // A soft shadow first, then the letter outlined in ink.
                    cairo_save(cr);
                    cairo_translate(cr, 4, 5);
                    Set(cr, {0.45, 0.25, 0.15}, 0.25);
                    cairo_fill_preserve(cr);
                    cairo_restore(cr);
                    cairo_new_path(cr);
                    cairo_move_to(cr, x, baselines[line] + drop + wave);
                    cairo_text_path(cr, glyph);
                    Set(cr, colors[n % std::size(colors)]);
                    cairo_fill_preserve(cr);
                    Set(cr, Ink);
                    cairo_set_line_width(cr, 3.2);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_stroke(cr);
                }
                // Spaces move x but are not counted, so they cause no pause in the timing and use
                // up no colour.
                ++n;
            }
            x += e.x_advance;
        }
    }
}

// Little stars that twinkle over the scene once the book is open.
void Twinkles(cairo_t* cr, double t) {
    double on = Phase(t, 3.2, 0.8);
    if (on <= 0) {
        return;
    }
    const double spots[][2] = {{60, 420},  {480, 300}, {250, 560}, {500, 640}, {30, 650},
                               {330, 250}, {170, 330}, {420, 420}, {70, 260}};
    for (size_t i = 0; i < std::size(spots); ++i) {
        // The pulse runs from 0 to 1, giving radii from 5 to 14 once on is 1. The i term keeps the
        // stars from blinking together.
        double pulse = 0.5 + 0.5 * std::sin(t * 5 + i * 1.9);
        Sparkle(cr, spots[i][0], spots[i][1], (5 + 9 * pulse) * on, {1, 1, 1}, 0.85 * on);
    }
}

void Vignette(cairo_t* cr) {
    // The tint is clear within 250 units of the centre and reaches its full strength of 0.22 at
    // 700.
    cairo_pattern_t* g = cairo_pattern_create_radial(Width / 2.0, Height * 0.45, 250, Width / 2.0,
                                                     Height * 0.45, 700);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 0.25, 0.1, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.25, 0.1, 0.22);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

} // namespace

void FilmArt::DrawFrame(cairo_t* cr, double t) const {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Sky(cr, t);
    Sun(cr, t);
    Clouds(cr, t);
    Meadow(cr, t);
    // The burst is painted before the book, so its stars come out from behind it, while the
    // characters are painted later and pass in front.
    Burst(cr, t);
    Book(cr, t, leftPage_, rightPage_);
    Characters(cr, t);
    Twinkles(cr, t);
    Title(cr, t);
    Vignette(cr);
    // In from black, and out into the screen that follows.
    double in = 1 - Ease(Phase(t, 0, 0.6));
    // The fade out fills the last 0.6 seconds, so at the end the picture is a flat
    // LoadingBackdrop. Both fades come after all the scenery in order to cover the title as well.
    double out = Ease(Phase(t, Seconds - 0.6, 0.6));
    if (in > 0) {
        Set(cr, {0, 0, 0}, in);
        cairo_paint(cr);
    }
    if (out > 0) {
        Set(cr, LoadingBackdrop, out);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

} // namespace tools::intro
