/*
 * Draws the book's pages and pop-up cards with cairo, composing them from small cartoon figures.
 * DrawPage, DrawFigure and DrawCard each make a Painter, which joins the caller's context to a
 * seeded random generator and a line scale, and pass it down through the layout and figure
 * functions. For pages and cards the seed is a hash of the name, so a picture holds as long as the
 * sequence of random draws does; one draw added or removed changes what follows. Layers go back to
 * front, so call order decides what hides what. Die-cut cards get a last pass over the finished
 * pixels.
 */
#include "tools/book/PageArt.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace book {

namespace {

// One full turn in radians. With y growing downward, angles run clockwise on the page: Tau / 4
// points down and -Tau / 4 points up.
constexpr double Tau = 6.283185307179586;

// Channels run from 0 to 1, the range cairo takes.
struct Rgb {
    double r, g, b;
};

// Bright, flat colours: they print well and give hard edges for the recogniser.
constexpr std::array<Rgb, 18> Palette{{
    {0.93, 0.26, 0.21},
    {0.98, 0.55, 0.13},
    {1.00, 0.82, 0.15},
    {0.55, 0.78, 0.24},
    {0.18, 0.62, 0.33},
    {0.13, 0.69, 0.75},
    {0.20, 0.45, 0.85},
    {0.42, 0.30, 0.75},
    {0.85, 0.35, 0.65},
    {0.96, 0.62, 0.70},
    {0.55, 0.36, 0.22},
    {0.98, 0.94, 0.85},
    {0.35, 0.35, 0.40},
    {0.70, 0.88, 0.98},
    {0.80, 0.12, 0.38},
    {0.95, 0.76, 0.55},
    {0.10, 0.30, 0.55},
    {0.62, 0.90, 0.55},
}};

// Joins a cairo context to one random generator, so that shape, colour and place all come from the
// same seeded sequence. The path methods (Circle, Ellipse, Poly, Star, RandomPolygon) just add to
// the current path; nothing shows until FillInk or a cairo fill or stroke paints it. That is why
// several shapes can be gathered and painted in one go.
class Painter {
  public:
    Painter(cairo_t* cr, uint32_t seed, double unit) : cr_(cr), rng_(seed), unit_(unit) {}

    // The range is half open: a can come up, b is left out.
    double Uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng_);
    }
    // Both ends are included, unlike in Uniform, so an index into a container needs size - 1 as
    // its upper bound.
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    Rgb AnyColor() { return Palette[Int(0, static_cast<int>(Palette.size()) - 1)]; }
    // A palette colour other than `avoid`, so neighbouring shapes always differ.
    Rgb OtherColor(Rgb avoid) {
        // Draws again until the colour differs, so the number of random values used varies. The
        // comparison is exact: a colour that is not in the palette excludes nothing, and the first
        // draw is taken.
        for (;;) {
            Rgb c = AnyColor();
            if (c.r != avoid.r || c.g != avoid.g || c.b != avoid.b) {
                return c;
            }
        }
    }

    void Set(Rgb c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    // Fill with `c` and outline in dark ink: the outlines make the corners.
    void FillInk(Rgb c, double line = 1.0) {
        Set(c);
        // Keeps the path, because the stroke below needs it again for the outline.
        cairo_fill_preserve(cr_);
        cairo_set_source_rgb(cr_, 0.08, 0.08, 0.1);
        // Widths are given in units, not pixels: on a page 1600 wide the unit is 2, so the default
        // line of 1.0 comes out 2 wide.
        cairo_set_line_width(cr_, line * unit_);
        // The stroke clears the path, so the next shape starts fresh. Ink colour and line width
        // stay set on the context, and several figures draw their thin details with this leftover
        // pen.
        cairo_stroke(cr_);
    }
    void Circle(double x, double y, double r) {
        // Without a new sub-path the arc would be joined by a straight line to wherever the path
        // last ended, for example when two eyes are gathered before one fill.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x, y, r, 0, Tau);
    }
    void Ellipse(double x, double y, double rx, double ry, double angle = 0) {
        // The transform is undone before anything is painted. The path keeps its squeezed shape,
        // while a later outline gets an even width instead of being stretched by rx and ry.
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_rotate(cr_, angle);
        cairo_scale(cr_, rx, ry);
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, 0, 0, 1, 0, Tau);
        cairo_restore(cr_);
    }
    void Poly(const std::vector<std::pair<double, double>>& pts) {
        cairo_new_sub_path(cr_);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0) {
                cairo_move_to(cr_, pts[i].first, pts[i].second);
            } else {
                cairo_line_to(cr_, pts[i].first, pts[i].second);
            }
        }
        cairo_close_path(cr_);
    }
    // Adds a star of points * 2 corners, alternating between the full radius and 0.45 of it. With
    // 5 points the corners lie 36 degrees apart, and the first tip points along `angle`.
    void Star(double x, double y, double r, int points, double angle) {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < points * 2; ++i) {
            double rr = i % 2 == 0 ? r : r * 0.45;
            double a = angle + i * Tau / (points * 2);
            pts.emplace_back(x + rr * std::cos(a), y + rr * std::sin(a));
        }
        Poly(pts);
    }
    // Walks once around the centre with jittered angles and radii. The corners stay in order even
    // at the tightest: 7 corners lie about 0.90 rad apart, and the jitter takes at most 0.6 from a
    // gap, so the outline does not cross itself.
    void RandomPolygon(double x, double y, double r) {
        int n = Int(3, 7);
        std::vector<std::pair<double, double>> pts;
        double a0 = Uniform(0, Tau);
        for (int i = 0; i < n; ++i) {
            double a = a0 + i * Tau / n + Uniform(-0.3, 0.3);
            double rr = r * Uniform(0.6, 1.0);
            pts.emplace_back(x + rr * std::cos(a), y + rr * std::sin(a));
        }
        Poly(pts);
    }
    void Text(const std::string& s, double x, double y, double size, Rgb c, bool centred = true,
              bool outline = false) {
        cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr_, s.c_str(), &ext);
        // Centres the visible ink, not the advance box. With x = 100, a width of 40 and a bearing
        // of 2 the pen starts at 78 and the ink spans 80 to 120. When not centred, x and y are the
        // start of the baseline.
        double tx = centred ? x - ext.width / 2 - ext.x_bearing : x;
        double ty = centred ? y - ext.height / 2 - ext.y_bearing : y;
        cairo_move_to(cr_, tx, ty);
        // The letters become a path, so they can be filled and outlined like other shapes.
        cairo_text_path(cr_, s.c_str());
        if (outline) {
            FillInk(c, 1.2);
        } else {
            Set(c);
            cairo_fill(cr_);
        }
    }

    cairo_t* Cr() { return cr_; }
    double Unit() const { return unit_; }

  private:
    // Borrowed from the caller: the painter neither references nor destroys it, so the context
    // must outlive the painter.
    cairo_t* cr_;
    // Advanced by each Uniform and Int call, and through them by the colour helpers. Moving a call
    // changes the later results for the same seed.
    std::mt19937 rng_;
    // Scale for line widths and small marks, so they keep their proportion to the picture at
    // different output sizes.
    double unit_;
};

// --- figures: each draws around (x, y) with size s ---------------------------------------------

using Figure = void (*)(Painter&, double x, double y, double s);

// Here y is the top of the trunk. The trunk runs down to y + 0.5 s and the crown reaches up to
// about y - 0.6 s. It is drawn first so the four leaf circles cover its upper end.
void Tree(Painter& p, double x, double y, double s) {
    cairo_rectangle(p.Cr(), x - s * 0.08, y, s * 0.16, s * 0.5);
    p.FillInk({0.55, 0.36, 0.22});
    Rgb leaf = p.Chance(0.5) ? Rgb{0.18, 0.62, 0.33} : Rgb{0.55, 0.78, 0.24};
    for (int i = 0; i < 4; ++i) {
        p.Circle(x + p.Uniform(-0.25, 0.25) * s, y - p.Uniform(0.0, 0.3) * s,
                 s * p.Uniform(0.2, 0.3));
        p.FillInk(leaf);
    }
    int fruits = p.Int(2, 6);
    // Picked once, so the fruits of one tree match; it may happen to equal the leaf colour.
    Rgb fruit = p.AnyColor();
    for (int i = 0; i < fruits; ++i) {
        p.Circle(x + p.Uniform(-0.3, 0.3) * s, y - p.Uniform(-0.05, 0.4) * s, s * 0.05);
        p.FillInk(fruit, 0.7);
    }
}

// The wall is centred on (x, y), with chimney and roof standing above it, so the figure reaches
// higher than it does low.
void House(Painter& p, double x, double y, double s) {
    double w = s * p.Uniform(0.6, 0.9), h = s * p.Uniform(0.45, 0.7);
    cairo_rectangle(p.Cr(), x - w / 2, y - h / 2, w, h);
    Rgb wall = p.AnyColor();
    p.FillInk(wall);
    // The chimney goes in before the roof, which hides its foot. The foot sits 0.10 s above the
    // wall, and even the lowest roof is still 0.14 s high at the chimney's outer edge, so no gap
    // shows.
    cairo_rectangle(p.Cr(), x + w * 0.2, y - h / 2 - s * 0.35, w * 0.12, s * 0.25);
    p.FillInk({0.55, 0.36, 0.22});
    p.Poly({{x - w * 0.6, y - h / 2},
            {x, y - h / 2 - s * p.Uniform(0.3, 0.45)},
            {x + w * 0.6, y - h / 2}});
    // Roof and door are each kept apart from the wall colour, but not from each other.
    p.FillInk(p.OtherColor(wall));
    cairo_rectangle(p.Cr(), x - w * 0.1, y + h / 2 - h * 0.5, w * 0.2, h * 0.5);
    p.FillInk(p.OtherColor(wall));
    for (int side = -1; side <= 1; side += 2) {
        double wx = x + side * w * 0.3, wy = y - h * 0.12, ws = w * 0.16;
        cairo_rectangle(p.Cr(), wx - ws / 2, wy - ws / 2, ws, ws);
        p.FillInk({0.70, 0.88, 0.98});
        // The window bars set no pen of their own: they use the ink and width that FillInk left
        // behind for the pane. A colour set in between would tint them.
        cairo_move_to(p.Cr(), wx, wy - ws / 2);
        cairo_line_to(p.Cr(), wx, wy + ws / 2);
        cairo_move_to(p.Cr(), wx - ws / 2, wy);
        cairo_line_to(p.Cr(), wx + ws / 2, wy);
        cairo_stroke(p.Cr());
    }
}

// The blossom is centred on (x, y) and the stem hangs to y + 0.6 s, so a caller who wants the
// whole flower centred has to place it high.
void Flower(Painter& p, double x, double y, double s) {
    cairo_move_to(p.Cr(), x, y);
    cairo_line_to(p.Cr(), x + p.Uniform(-0.1, 0.1) * s, y + s * 0.6);
    // The stem is measured from the figure's size, not in pen units, so it thickens as the flower
    // grows.
    cairo_set_line_width(p.Cr(), s * 0.05);
    cairo_set_source_rgb(p.Cr(), 0.18, 0.62, 0.33);
    cairo_stroke(p.Cr());
    p.Ellipse(x + s * 0.12, y + s * 0.35, s * 0.12, s * 0.05, 0.5);
    p.FillInk({0.55, 0.78, 0.24}, 0.7);
    int petals = p.Int(5, 9);
    Rgb c = p.AnyColor();
    double a0 = p.Uniform(0, Tau);
    for (int i = 0; i < petals; ++i) {
        double a = a0 + i * Tau / petals;
        // The long axis of a petal points outward, so it runs from 0.06 s to 0.34 s off the
        // centre. The disc of 0.12 s drawn last covers the inner ends.
        p.Ellipse(x + std::cos(a) * s * 0.2, y + std::sin(a) * s * 0.2, s * 0.14, s * 0.08, a);
        p.FillInk(c, 0.8);
    }
    p.Circle(x, y, s * 0.12);
    p.FillInk(p.OtherColor(c));
}

void Sun(Painter& p, double x, double y, double s) {
    int rays = p.Int(9, 15);
    double a0 = p.Uniform(0, Tau);
    for (int i = 0; i < rays; ++i) {
        double a = a0 + i * Tau / rays;
        // Half the width of a ray's foot. With 10 rays the step is 36 degrees and this is 10.8, so
        // a foot takes 60 percent of its step and gaps stay between the rays.
        double da = Tau / rays * 0.3;
        p.Poly({{x + std::cos(a - da) * s * 0.35, y + std::sin(a - da) * s * 0.35},
                {x + std::cos(a) * s * 0.55, y + std::sin(a) * s * 0.55},
                {x + std::cos(a + da) * s * 0.35, y + std::sin(a + da) * s * 0.35}});
        p.FillInk({0.98, 0.55, 0.13}, 0.8);
    }
    // Slightly larger than the 0.35 s at which the rays begin, so the disc covers their feet and
    // must come after them.
    p.Circle(x, y, s * 0.36);
    p.FillInk({1.00, 0.82, 0.15});
    p.Circle(x - s * 0.12, y - s * 0.08, s * 0.04);
    p.Circle(x + s * 0.12, y - s * 0.08, s * 0.04);
    p.FillInk({0.08, 0.08, 0.1});
    // From 0.3 to half a turn less 0.3 the arc passes through the bottom of its circle, which
    // makes a smile. It is stroked with the pen left over from the eyes.
    cairo_arc(p.Cr(), x, y + s * 0.02, s * 0.18, 0.3, Tau / 2 - 0.3);
    cairo_stroke(p.Cr());
}

void Cloud(Painter& p, double x, double y, double s) {
    for (int i = 0; i < 5; ++i) {
        // The five puffs step from -0.32 s to +0.32 s and collect in one path. Because they run in
        // the same direction, the fill covers their union and leaves no holes where they overlap.
        p.Circle(x + (i - 2) * s * 0.16, y + p.Uniform(-0.1, 0.05) * s, s * p.Uniform(0.14, 0.24));
    }
    // Ink under the fill: only the outer edge of the puffs shows.
    cairo_set_source_rgb(p.Cr(), 0.08, 0.08, 0.1);
    // Half of this width falls inside the puffs and is painted over by the fill, so about one unit
    // of ink remains visible around the edge.
    cairo_set_line_width(p.Cr(), 2.0 * p.Unit());
    cairo_stroke_preserve(p.Cr());
    p.Set({0.98, 0.98, 1.0});
    cairo_fill(p.Cr());
}

void Fish(Painter& p, double x, double y, double s) {
    // Mirrors the whole fish: with 1 it swims to the right, with -1 to the left. Offsets along x
    // are multiplied by it; a new detail that leaves it out would sit on the wrong side half of
    // the time.
    double dir = p.Chance(0.5) ? 1 : -1;
    Rgb body = p.AnyColor();
    p.Poly({{x - dir * s * 0.3, y},
            {x - dir * s * 0.55, y - s * 0.2},
            {x - dir * s * 0.55, y + s * 0.2}});
    p.FillInk(p.OtherColor(body));
    p.Ellipse(x, y, s * 0.36, s * 0.2);
    p.FillInk(body);
    int stripes = p.Int(1, 3);
    for (int i = 0; i < stripes; ++i) {
        // Stripes march from the tail towards the head: for i = 0, 1, 2 they sit at -0.15 s, -0.05
        // s and +0.05 s, which stays clear of the eye at 0.2 s.
        double sx = x - dir * s * (0.15 - i * 0.1);
        cairo_move_to(p.Cr(), sx, y - s * 0.17);
        cairo_line_to(p.Cr(), sx + dir * s * 0.04, y + s * 0.17);
        cairo_stroke(p.Cr());
    }
    p.Circle(x + dir * s * 0.2, y - s * 0.05, s * 0.05);
    p.FillInk({1, 1, 1}, 0.6);
    p.Circle(x + dir * s * 0.21, y - s * 0.05, s * 0.02);
    p.FillInk({0.08, 0.08, 0.1}, 0.3);
}

// Draws either a cat with pointed ears and whiskers or a brown animal with round ears. Ears come
// before the head so that the head covers where they join.
void AnimalFace(Painter& p, double x, double y, double s) {
    bool cat = p.Chance(0.5);
    // A random colour is drawn for the cat alone, so the two branches use up different amounts of
    // the random sequence.
    Rgb fur = cat ? p.AnyColor() : Rgb{0.55, 0.36, 0.22};
    if (cat) {
        p.Poly(
            {{x - s * 0.35, y - s * 0.1}, {x - s * 0.3, y - s * 0.5}, {x - s * 0.05, y - s * 0.3}});
        p.FillInk(fur);
        p.Poly(
            {{x + s * 0.35, y - s * 0.1}, {x + s * 0.3, y - s * 0.5}, {x + s * 0.05, y - s * 0.3}});
        p.FillInk(fur);
    } else {
        p.Circle(x - s * 0.28, y - s * 0.28, s * 0.13);
        p.FillInk(fur);
        p.Circle(x + s * 0.28, y - s * 0.28, s * 0.13);
        p.FillInk(fur);
    }
    p.Circle(x, y, s * 0.38);
    p.FillInk(fur);
    p.Ellipse(x, y + s * 0.13, s * 0.16, s * 0.11);
    p.FillInk({0.98, 0.94, 0.85}, 0.8);
    p.Circle(x - s * 0.13, y - s * 0.07, s * 0.05);
    p.Circle(x + s * 0.13, y - s * 0.07, s * 0.05);
    p.FillInk({0.08, 0.08, 0.1}, 0.3);
    p.Poly({{x - s * 0.05, y + s * 0.07}, {x + s * 0.05, y + s * 0.07}, {x, y + s * 0.13}});
    p.FillInk({0.85, 0.35, 0.65}, 0.5);
    if (cat) {
        for (int side = -1; side <= 1; side += 2) {
            for (int k = -1; k <= 1; ++k) {
                cairo_move_to(p.Cr(), x + side * s * 0.12, y + s * 0.13 + k * s * 0.03);
                cairo_line_to(p.Cr(), x + side * s * 0.42, y + s * 0.1 + k * s * 0.07);
            }
        }
        // The six whiskers were gathered as open lines and are painted here at once, with the thin
        // pen left over from the nose.
        cairo_stroke(p.Cr());
    }
}

// Faces right in its own coordinates; there is no mirrored form as there is for the fish.
void Bird(Painter& p, double x, double y, double s) {
    Rgb c = p.AnyColor();
    p.Ellipse(x, y, s * 0.3, s * 0.2);
    p.FillInk(c);
    p.Circle(x + s * 0.25, y - s * 0.15, s * 0.13);
    p.FillInk(c);
    p.Poly(
        {{x + s * 0.35, y - s * 0.18}, {x + s * 0.5, y - s * 0.12}, {x + s * 0.35, y - s * 0.08}});
    p.FillInk({0.98, 0.55, 0.13}, 0.6);
    p.Poly(
        {{x - s * 0.15, y - s * 0.02}, {x + s * 0.1, y - s * 0.05}, {x - s * 0.05, y + s * 0.15}});
    p.FillInk(p.OtherColor(c), 0.7);
    p.Circle(x + s * 0.28, y - s * 0.18, s * 0.025);
    p.FillInk({0.08, 0.08, 0.1}, 0.3);
    // The tail's point lies just inside the body's edge at 0.3 s, so the two shapes join although
    // the tail is drawn last.
    p.Poly({{x - s * 0.28, y}, {x - s * 0.5, y - s * 0.12}, {x - s * 0.48, y + s * 0.1}});
    p.FillInk(c);
}

void Ball(Painter& p, double x, double y, double s) {
    Rgb c = p.AnyColor();
    p.Circle(x, y, s * 0.35);
    p.FillInk(c);
    // A clip can be widened again only by restoring, so this save and the restore at the end keep
    // the ball's clip from cutting off later figures.
    cairo_save(p.Cr());
    p.Circle(x, y, s * 0.35);
    cairo_clip(p.Cr());
    double a = p.Uniform(0, Tau);
    for (int i = -1; i <= 1; ++i) {
        // The stripes step along direction `a` and are turned by the same angle. They are thin
        // along the step and 0.5 s long across it, reaching past the ball's 0.35 s radius, and the
        // clip trims them to the round edge.
        double ox = std::cos(a) * i * s * 0.22, oy = std::sin(a) * i * s * 0.22;
        p.Ellipse(x + ox, y + oy, s * 0.07, s * 0.5, a);
        p.FillInk(p.OtherColor(c), 0.6);
    }
    cairo_restore(p.Cr());
}

void Block(Painter& p, double x, double y, double s) {
    // Half the side of the front face. The other faces are that side shifted by 0.4 h to the right
    // and up, which gives the look of depth.
    double h = s * 0.32;
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), x, y);
    // The tilt applies to faces and letter together, because they are drawn around (0, 0) in the
    // turned coordinates until the restore.
    cairo_rotate(p.Cr(), p.Uniform(-0.4, 0.4));
    Rgb c = p.AnyColor();
    p.Poly({{-h, -h}, {-h * 0.6, -h * 1.4}, {h * 1.4, -h * 1.4}, {h, -h}});
    p.FillInk(p.OtherColor(c));
    p.Poly({{h, -h}, {h * 1.4, -h * 1.4}, {h * 1.4, h * 0.6}, {h, h}});
    p.FillInk(p.OtherColor(c));
    // The front goes over the top and the side, so its outline closes the edges they share.
    cairo_rectangle(p.Cr(), -h, -h, 2 * h, 2 * h);
    p.FillInk(c);
    std::string letter(1, static_cast<char>('A' + p.Int(0, 25)));
    p.Text(letter, 0, 0, h * 1.5, p.OtherColor(c), true, true);
    cairo_restore(p.Cr());
}

void StarFig(Painter& p, double x, double y, double s) {
    p.Star(x, y, s * 0.4, p.Int(5, 7), p.Uniform(0, Tau));
    p.FillInk(p.AnyColor());
}

// The cabin comes first and dips 0.02 s into the body, which then hides its lower edge. The lamp
// on the right makes the car face right.
void Car(Painter& p, double x, double y, double s) {
    Rgb c = p.AnyColor();
    p.Poly({{x - s * 0.25, y - s * 0.1},
            {x - s * 0.15, y - s * 0.3},
            {x + s * 0.15, y - s * 0.3},
            {x + s * 0.25, y - s * 0.1}});
    p.FillInk({0.70, 0.88, 0.98});
    cairo_rectangle(p.Cr(), x - s * 0.45, y - s * 0.12, s * 0.9, s * 0.22);
    p.FillInk(c);
    cairo_rectangle(p.Cr(), x + s * 0.36, y - s * 0.08, s * 0.08, s * 0.06);
    p.FillInk({1.00, 0.82, 0.15}, 0.6);
    for (int side = -1; side <= 1; side += 2) {
        p.Circle(x + side * s * 0.26, y + s * 0.12, s * 0.11);
        p.FillInk({0.35, 0.35, 0.40});
        p.Circle(x + side * s * 0.26, y + s * 0.12, s * 0.045);
        p.FillInk({0.98, 0.94, 0.85}, 0.5);
    }
}

void Mushroom(Painter& p, double x, double y, double s) {
    cairo_rectangle(p.Cr(), x - s * 0.09, y - s * 0.05, s * 0.18, s * 0.35);
    p.FillInk({0.98, 0.94, 0.85});
    cairo_new_sub_path(p.Cr());
    // From half a turn to a full turn the arc runs over the top; closing the path adds the flat
    // underside. (x, y) is the middle of that underside.
    cairo_arc(p.Cr(), x, y, s * 0.35, Tau / 2, Tau);
    cairo_close_path(p.Cr());
    Rgb cap = p.Chance(0.6) ? Rgb{0.93, 0.26, 0.21} : p.AnyColor();
    p.FillInk(cap);
    int dots = p.Int(3, 6);
    for (int i = 0; i < dots; ++i) {
        double a = p.Uniform(Tau / 2 + 0.3, Tau - 0.3);
        // A dot reaches at most 0.25 s + 0.045 s = 0.295 s from the centre, so it cannot cross the
        // cap's round rim at 0.35 s.
        double r = p.Uniform(0.1, 0.25) * s;
        p.Circle(x + std::cos(a) * r, y + std::sin(a) * r, s * 0.045);
        p.FillInk({1, 1, 1}, 0.5);
    }
}

void Butterfly(Painter& p, double x, double y, double s) {
    Rgb c = p.AnyColor(), d = p.OtherColor(c);
    for (int side = -1; side <= 1; side += 2) {
        // Multiplying the tilt by `side` as well as the offset makes the wings mirror images; the
        // lower pair tilts the other way.
        p.Ellipse(x + side * s * 0.2, y - s * 0.12, s * 0.2, s * 0.15, side * 0.4);
        p.FillInk(c);
        p.Ellipse(x + side * s * 0.16, y + s * 0.14, s * 0.13, s * 0.1, -side * 0.4);
        p.FillInk(d);
        p.Circle(x + side * s * 0.22, y - s * 0.13, s * 0.05);
        p.FillInk(d, 0.5);
    }
    // The body goes on last, over the inner ends of the four wings.
    p.Ellipse(x, y, s * 0.04, s * 0.25);
    p.FillInk({0.35, 0.35, 0.40});
}

// The string reaches down to y + 0.7 s while the top is at y - 0.3 s, so the figure hangs well
// below its centre. The small knot is drawn last and covers the spot where the string begins.
void Balloon(Painter& p, double x, double y, double s) {
    cairo_move_to(p.Cr(), x, y + s * 0.3);
    cairo_curve_to(p.Cr(), x - s * 0.1, y + s * 0.45, x + s * 0.1, y + s * 0.55, x, y + s * 0.7);
    cairo_set_source_rgb(p.Cr(), 0.08, 0.08, 0.1);
    cairo_stroke(p.Cr());
    p.Ellipse(x, y, s * 0.24, s * 0.3);
    p.FillInk(p.AnyColor());
    p.Poly({{x, y + s * 0.29}, {x - s * 0.05, y + s * 0.35}, {x + s * 0.05, y + s * 0.35}});
    p.FillInk({0.98, 0.55, 0.13}, 0.6);
}

// Here y is the deck: the hull lies below it, down to 0.2 s, and mast and sails stand above, up to
// 0.55 s.
void Boat(Painter& p, double x, double y, double s) {
    p.Poly({{x - s * 0.45, y},
            {x + s * 0.45, y},
            {x + s * 0.3, y + s * 0.2},
            {x - s * 0.3, y + s * 0.2}});
    Rgb hull = p.AnyColor();
    p.FillInk(hull);
    cairo_rectangle(p.Cr(), x - s * 0.02, y - s * 0.55, s * 0.04, s * 0.55);
    p.FillInk({0.55, 0.36, 0.22}, 0.6);
    p.Poly(
        {{x + s * 0.03, y - s * 0.52}, {x + s * 0.35, y - s * 0.08}, {x + s * 0.03, y - s * 0.08}});
    p.FillInk(p.OtherColor(hull));
    p.Poly(
        {{x - s * 0.03, y - s * 0.4}, {x - s * 0.28, y - s * 0.08}, {x - s * 0.03, y - s * 0.08}});
    p.FillInk(p.AnyColor());
}

void Rocket(Painter& p, double x, double y, double s) {
    // The rocket is drawn upright around (0, 0) and leans by up to 0.6 rad either way. The restore
    // has to pair with this save, or later figures would be moved and tilted too.
    cairo_save(p.Cr());
    cairo_translate(p.Cr(), x, y);
    cairo_rotate(p.Cr(), p.Uniform(-0.6, 0.6));
    p.Poly({{-s * 0.1, s * 0.3}, {0, s * 0.55}, {s * 0.1, s * 0.3}});
    p.FillInk({0.98, 0.55, 0.13}, 0.7);
    Rgb fin = p.AnyColor();
    p.Poly({{-s * 0.12, s * 0.1}, {-s * 0.25, s * 0.35}, {-s * 0.12, s * 0.3}});
    p.FillInk(fin);
    p.Poly({{s * 0.12, s * 0.1}, {s * 0.25, s * 0.35}, {s * 0.12, s * 0.3}});
    p.FillInk(fin);
    // Painted after flame and fins, so the hull hides their inner edges.
    p.Ellipse(0, 0, s * 0.13, s * 0.35);
    p.FillInk({0.98, 0.94, 0.85});
    p.Circle(0, -s * 0.08, s * 0.06);
    p.FillInk({0.13, 0.69, 0.75}, 0.8);
    cairo_restore(p.Cr());
}

void Heart(Painter& p, double x, double y, double s) {
    double r = s * 0.2;
    cairo_new_sub_path(p.Cr());
    cairo_move_to(p.Cr(), x, y + s * 0.35);
    // Up the left side from the bottom tip to the notch. The next curve uses the same control
    // points with x mirrored and in reverse order, which keeps the two halves alike; change them
    // together.
    cairo_curve_to(p.Cr(), x - s * 0.5, y, x - r, y - s * 0.35, x, y - s * 0.1);
    cairo_curve_to(p.Cr(), x + r, y - s * 0.35, x + s * 0.5, y, x, y + s * 0.35);
    cairo_close_path(p.Cr());
    p.FillInk(p.Chance(0.5) ? Rgb{0.93, 0.26, 0.21} : Rgb{0.85, 0.35, 0.65});
}

void Shape(Painter& p, double x, double y, double s) {
    p.RandomPolygon(x, y, s * 0.4);
    p.FillInk(p.AnyColor());
    // The inner polygon is less than half the size of the outer and shifts by at most 0.1 s either
    // way, so it lies over the middle.
    p.RandomPolygon(x + p.Uniform(-0.1, 0.1) * s, y + p.Uniform(-0.1, 0.1) * s, s * 0.18);
    p.FillInk(p.AnyColor());
}

void Planet(Painter& p, double x, double y, double s) {
    Rgb c = p.AnyColor();
    p.Circle(x, y, s * 0.28);
    p.FillInk(c);
    // The ring is an ellipse that is stroked and not filled, so the disc shows through it. Its
    // width follows the figure's size instead of the pen unit.
    p.Ellipse(x, y, s * 0.48, s * 0.1, p.Uniform(-0.5, 0.5));
    cairo_set_line_width(p.Cr(), s * 0.04);
    p.Set(p.OtherColor(c));
    cairo_stroke(p.Cr());
    for (int i = 0; i < 3; ++i) {
        // Spots stay on the disc: the farthest centre is about 0.21 s away, and with the radius of
        // 0.05 s that makes 0.26 s against 0.28 s.
        p.Circle(x + p.Uniform(-0.15, 0.15) * s, y + p.Uniform(-0.15, 0.15) * s, s * 0.05);
        p.FillInk(p.OtherColor(c), 0.5);
    }
}

// --- page layout --------------------------------------------------------------------------------

struct Theme {
    const char* title;
    Rgb sky, ground;
    double horizon; // fraction of the picture height where the ground starts
    // Figures are picked evenly from this list, so repeating one raises its share: Fish fills
    // three of six places under the sea and comes up about half of the time. The list must not be
    // empty.
    std::vector<Figure> figures;
};

// DrawPage picks by page number modulo the size of this list, so the order matters, and adding a
// theme moves later pages to other themes.
const std::vector<Theme>& Themes() {
    static const std::vector<Theme> themes{
        {"Sunny meadow",
         {0.70, 0.88, 0.98},
         {0.62, 0.90, 0.55},
         0.45,
         {Tree, Flower, Butterfly, Sun, House, Bird, AnimalFace, Cloud}},
        {"Under the sea",
         {0.13, 0.69, 0.75},
         {0.95, 0.76, 0.55},
         0.8,
         {Fish, Fish, StarFig, Boat, Shape, Fish}},
        {"Toy room",
         {0.96, 0.62, 0.70},
         {0.95, 0.76, 0.55},
         0.55,
         {Block, Ball, AnimalFace, Car, Balloon, StarFig, Block}},
        {"Starry night",
         {0.10, 0.30, 0.55},
         {0.35, 0.35, 0.40},
         0.85,
         {StarFig, Rocket, Planet, StarFig, Cloud, Planet}},
        {"On the farm",
         {0.70, 0.88, 0.98},
         {0.55, 0.78, 0.24},
         0.5,
         {House, AnimalFace, Tree, Bird, Car, Flower, Sun}},
        {"Shapes and colours",
         {0.98, 0.94, 0.85},
         {0.62, 0.90, 0.55},
         0.7,
         {Shape, Heart, StarFig, Ball, Block, Shape}},
        {"Little town",
         {0.70, 0.88, 0.98},
         {0.35, 0.35, 0.40},
         0.6,
         {House, House, Car, Balloon, Tree, Sun, Cloud}},
        {"Deep forest",
         {0.62, 0.90, 0.55},
         {0.18, 0.62, 0.33},
         0.4,
         {Tree, Mushroom, AnimalFace, Bird, Butterfly, Mushroom, Tree}},
        {"Party time",
         {0.42, 0.30, 0.75},
         {0.98, 0.82, 0.15},
         0.65,
         {Balloon, Heart, StarFig, Ball, Balloon, Block}},
    };
    return themes;
}

// Hashes the name byte by byte in the FNV-1a manner, relying on unsigned wrap-around. The random
// details follow the page's name, while the theme follows its number; renaming a page redraws it.
std::array<uint32_t, 1> SeedFor(const PageInfo& page) {
    uint32_t h = 2166136261u;
    for (char c : page.name) {
        // The cast keeps the result the same whether or not char is signed; without it, bytes
        // above 127 could spread their sign into the upper bits.
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return {h};
}

void DrawBackground(Painter& p, const Theme& t, double x0, double y0, double w, double h) {
    cairo_rectangle(p.Cr(), x0, y0, w, h);
    p.Set(t.sky);
    cairo_fill(p.Cr());
    double gy = y0 + h * t.horizon;
    // A wavy ground line with a few rolling hills.
    cairo_move_to(p.Cr(), x0, y0 + h);
    cairo_line_to(p.Cr(), x0, gy);
    int bumps = p.Int(3, 6);
    double amp = h * p.Uniform(0.02, 0.06);
    for (int i = 0; i < bumps; ++i) {
        // A hump spans w / bumps, with control points 0.3 of that to either side of its middle.
        // For w = 800 and 4 bumps the first runs from 0 to 200 with control points at 40 and 160.
        // The last one ends exactly at the right edge, so the path closes squarely.
        double xa = x0 + w * (i + 0.5) / bumps, xb = x0 + w * (i + 1.0) / bumps;
        cairo_curve_to(p.Cr(), xa - w / bumps * 0.3, gy - amp * p.Uniform(0.5, 1.5),
                       xa + w / bumps * 0.3, gy - amp * p.Uniform(0.5, 1.5), xb,
                       gy + p.Uniform(-0.3, 0.3) * amp);
    }
    cairo_line_to(p.Cr(), x0 + w, y0 + h);
    cairo_close_path(p.Cr());
    p.FillInk(t.ground, 1.5);
    // Stripes and tufts across the ground so the lower half has texture of its own.
    int tufts = p.Int(25, 40);
    for (int i = 0; i < tufts; ++i) {
        // Tufts start 8 percent below the ground line and stop at 95 percent of its depth, which
        // keeps their feet on the ground and off the bottom edge.
        double tx = x0 + p.Uniform(0.02, 0.98) * w, ty = gy + p.Uniform(0.08, 0.95) * (y0 + h - gy);
        double ts = p.Unit() * p.Uniform(6, 14);
        p.Poly({{tx - ts, ty},
                {tx - ts * 0.3, ty - ts * 1.5},
                {tx, ty - ts * 0.3},
                {tx + ts * 0.4, ty - ts * 1.6},
                {tx + ts, ty}});
        p.FillInk(p.OtherColor(t.ground), 0.6);
    }
}

// Small shapes everywhere: every part of the page gets corners of its own.
void DrawConfetti(Painter& p, double x0, double y0, double w, double h, int count) {
    for (int i = 0; i < count; ++i) {
        double x = x0 + p.Uniform(0, 1) * w, y = y0 + p.Uniform(0, 1) * h;
        double s = p.Unit() * p.Uniform(4, 11);
        // Values 3 and 4 both reach the default, so polygons make up two fifths of the confetti
        // and the other kinds one fifth each.
        switch (p.Int(0, 4)) {
        case 0:
            p.Circle(x, y, s * 0.6);
            break;
        case 1:
            p.Star(x, y, s, p.Int(4, 6), p.Uniform(0, Tau));
            break;
        case 2: {
            std::string letter(1, static_cast<char>('A' + p.Int(0, 25)));
            p.Text(letter, x, y, s * 2.2, p.AnyColor(), true, true);
            // Text has already filled and inked the letter, so the shared FillInk below is
            // skipped, along with the colour it would draw.
            continue;
        }
        default:
            p.RandomPolygon(x, y, s);
            break;
        }
        p.FillInk(p.AnyColor(), 0.6);
    }
}

// Covers the whole page with cream before laying out the motifs, so it has to run before the
// picture.
void DrawBorder(Painter& p, double w, double h, double b) {
    cairo_rectangle(p.Cr(), 0, 0, w, h);
    p.Set({0.98, 0.94, 0.85});
    cairo_fill(p.Cr());
    // One motif for the whole border; colours, and for some motifs size or turn, change from cell
    // to cell.
    int style = p.Int(0, 3);
    double cell = b * 0.9;
    auto along = [&](auto&& draw) {
        // Each step places one motif on the top edge and its half-turn partner on the bottom. With
        // w = 800, b = 40 and cells of 36, the first pair sits at x = 18 and x = 782. The last
        // cell may run past the edge.
        for (double x = 0; x < w; x += cell) {
            draw(x + cell / 2, b / 2);
            draw(w - x - cell / 2, h - b / 2);
        }
        // Starts one cell down and stops one cell short, because the top and bottom rows already
        // fill the corners.
        for (double y = cell; y < h - cell; y += cell) {
            draw(b / 2, y + cell / 2);
            draw(w - b / 2, h - y - cell / 2);
        }
    };
    along([&](double x, double y) {
        Rgb c = p.AnyColor();
        switch (style) {
        case 0:
            p.Circle(x, y, cell * p.Uniform(0.25, 0.42));
            break;
        case 1:
            p.Poly({{x - cell / 2, y + cell * 0.4},
                    {x, y - cell * 0.4},
                    {x + cell / 2, y + cell * 0.4}});
            break;
        case 2:
            cairo_rectangle(p.Cr(), x - cell * 0.38, y - cell * 0.38, cell * 0.76, cell * 0.76);
            break;
        default:
            p.Star(x, y, cell * 0.45, 5, p.Uniform(0, Tau));
            break;
        }
        p.FillInk(c, 0.8);
    });
}

void DrawNumberBadge(Painter& p, int number, double x, double y, double r) {
    // The notches of the star lie at about 0.56 r, beneath the disc of 0.85 r, so just the twelve
    // tips show around it.
    p.Star(x, y, r * 1.25, 12, 0);
    p.FillInk({1.00, 0.82, 0.15}, 1.2);
    p.Circle(x, y, r * 0.85);
    p.FillInk({0.98, 0.94, 0.85}, 1.2);
    // Numbers from 10 on get smaller digits so that two of them fit in the disc.
    p.Text(std::to_string(number), x, y, r * (number >= 10 ? 0.95 : 1.2), {0.93, 0.26, 0.21}, true,
           true);
}

} // namespace

// Draws one figure by itself. The index comes straight from `kind` and is not checked, so a new
// FigureKind needs its function added at the matching place in the table. The same seed, size and
// unit repeat the same figure.
void DrawFigure(cairo_t* cr, FigureKind kind, double x, double y, double s, uint32_t seed,
                double unit) {
    // In the order of FigureKind.
    static constexpr std::array<Figure, 20> Figures = {
        Tree,    House, Flower,   Sun,       Cloud,   Fish, AnimalFace, Bird,  Ball,  Block,
        StarFig, Car,   Mushroom, Butterfly, Balloon, Boat, Rocket,     Heart, Shape, Planet};
    Painter p(cr, seed, unit);
    // Puts colour, line width and line join back for the caller afterwards, since the figures
    // change them freely.
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Figures[static_cast<size_t>(kind)](p, x, y, s);
    cairo_restore(cr);
}

// Builds a page from back to front: border, clipped picture, frame, caption, number badge. One
// Painter serves them all, so a change in how many random values the border uses also changes the
// picture inside.
void DrawPage(cairo_t* cr, const PageInfo& page, double width, double height) {
    auto seed = SeedFor(page);
    // Line widths and confetti are designed for a page 800 wide, where one unit is one pixel.
    double unit = width / 800.0;
    Painter p(cr, seed[0], unit);
    // Page numbers start at 1. With nine themes, pages 1, 10, 19, 28 and 37 share the first one
    // and differ through their seeds.
    const Theme& theme = Themes()[static_cast<size_t>(page.number - 1) % Themes().size()];

    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double border = width * 0.05;
    DrawBorder(p, width, height, border);

    double px = border * 1.2, py = border * 1.2;
    // The extra 8 percent of the height is room for the caption. A page of 800 by 1000 has a
    // margin of 48 and a picture of 704 by 824, ending at y = 872.
    double pw = width - 2 * px, ph = height - 2 * py - height * 0.08;
    cairo_save(cr);
    cairo_rectangle(cr, px, py, pw, ph);
    // Hills, confetti and figures may reach over the picture's edge; the clip keeps them off the
    // border and the caption.
    cairo_clip(cr);
    DrawBackground(p, theme, px, py, pw, ph);
    DrawConfetti(p, px, py, pw, ph, 260);

    // Figures on a jittered grid, so the picture fills the page without big empty areas.
    const int cols = 3, rows = 4;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Leaves out about one cell in seven, so the grid is less obvious; of twelve cells
            // roughly ten get a figure.
            if (p.Chance(0.15)) {
                continue;
            }
            double cx = px + pw * (c + p.Uniform(0.3, 0.7)) / cols;
            double cy = py + ph * (r + p.Uniform(0.3, 0.7)) / rows;
            // Sized by the smaller side of a cell. At 704 by 824 the cells are about 235 by 206,
            // so s lies between 144 and 227 and neighbours may overlap a little.
            double s = std::min(pw / cols, ph / rows) * p.Uniform(0.7, 1.1);
            Figure f = theme.figures[static_cast<size_t>(
                p.Int(0, static_cast<int>(theme.figures.size()) - 1))];
            f(p, cx, cy, s);
        }
    }
    // A few big ones on top, different per page.
    int big = p.Int(1, 2);
    for (int i = 0; i < big; ++i) {
        Figure f =
            theme
                .figures[static_cast<size_t>(p.Int(0, static_cast<int>(theme.figures.size()) - 1))];
        f(p, px + pw * p.Uniform(0.25, 0.75), py + ph * p.Uniform(0.3, 0.75),
          pw * p.Uniform(0.35, 0.5));
    }
    // Lifts the clip first: with it in place the frame would lose the outer half of its line, and
    // the caption would not appear.
    cairo_restore(cr);
    cairo_rectangle(cr, px, py, pw, ph);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
    cairo_set_line_width(cr, 3 * unit);
    cairo_stroke(cr);

    // Caption: the page's title and number, in large friendly letters.
    double capY = py + ph + height * 0.045;
    p.Text(theme.title, width / 2, capY, height * 0.035, {0.20, 0.45, 0.85}, true, true);
    // Odd pages carry the badge at the upper left, even ones at the upper right. At a width of 800
    // its tips reach 65 from a centre 72 inside the picture, so it stays within the frame.
    bool left = page.number % 2 == 1;
    DrawNumberBadge(p, page.number, left ? px + width * 0.09 : px + pw - width * 0.09,
                    py + width * 0.09, width * 0.065);
    cairo_restore(cr);
}

// --- pop-up cards ---------------------------------------------------------------------------

namespace {

// --- the page scenes' characters: round, bright, with faces ----------------------------------

constexpr Rgb Ink{0.08, 0.08, 0.1};
constexpr Rgb White{1, 1, 1};
constexpr Rgb Cream{0.98, 0.94, 0.85};
constexpr Rgb Rosy{0.96, 0.62, 0.70};

// Eyes with a shine, rosy cheeks and a smile for a head of size s centred at (x, y); a happy
// face closes its eyes in arcs and laughs with its mouth open.
void Face(Painter& p, double x, double y, double s, bool cheeks = true, bool happy = false) {
    // Works outward from the middle with `side` at -1 and 1. The features are placed as fractions
    // of s and spread to about a third of it on either side.
    for (int side = -1; side <= 1; side += 2) {
        if (happy) {
            cairo_new_sub_path(p.Cr());
            // The arc passes over the top of its circle, which gives a raised, closed eye; the
            // smile further down runs through the bottom instead.
            cairo_arc(p.Cr(), x + side * s * 0.16, y - s * 0.03, s * 0.07, Tau / 2 + 0.3,
                      Tau - 0.3);
            cairo_set_source_rgb(p.Cr(), Ink.r, Ink.g, Ink.b);
            cairo_set_line_width(p.Cr(), p.Unit() * 2.2);
            cairo_stroke(p.Cr());
        } else {
            p.Circle(x + side * s * 0.16, y - s * 0.05, s * 0.075);
            p.FillInk(Ink, 0.3);
            // The shine is shifted to the right in both eyes and not mirrored, as if the light
            // came from one side.
            p.Circle(x + side * s * 0.16 + s * 0.025, y - s * 0.075, s * 0.025);
            p.Set(White);
            cairo_fill(p.Cr());
        }
        if (cheeks) {
            p.Ellipse(x + side * s * 0.27, y + s * 0.08, s * 0.06, s * 0.04);
            p.Set(Rosy);
            cairo_fill(p.Cr());
        }
    }
    if (happy) {
        cairo_new_sub_path(p.Cr());
        // The lower half of a circle; closing it adds the flat upper lip, and the filled shape
        // reads as an open mouth.
        cairo_arc(p.Cr(), x, y + s * 0.05, s * 0.12, 0, Tau / 2);
        cairo_close_path(p.Cr());
        p.FillInk({0.80, 0.12, 0.38}, 0.6);
        // The laughing mouth replaces the smile below.
        return;
    }
    cairo_new_sub_path(p.Cr());
    cairo_arc(p.Cr(), x, y + s * 0.04, s * 0.12, 0.35, Tau / 2 - 0.35);
    cairo_set_source_rgb(p.Cr(), Ink.r, Ink.g, Ink.b);
    cairo_set_line_width(p.Cr(), p.Unit() * 1.6);
    cairo_stroke(p.Cr());
}

// A round animal standing up: body, belly, the ears or crest of its kind, arms and a face; in
// its cheering pose the arms go up and the face laughs.
void Animal(Painter& p, const std::string& kind, double x, double y, double s, bool cheer) {
    struct Look {
        const char* kind;
        Rgb body, belly;
    };
    // IsAnimal holds the same sixteen names. A new kind has to go into both lists and into Cards;
    // a name missing from IsAnimal never gets here and is passed to Friendly instead.
    static const std::vector<Look> looks{
        {"Frog", {0.55, 0.78, 0.24}, {0.80, 0.93, 0.55}},
        {"Pig", {0.96, 0.66, 0.74}, {0.99, 0.82, 0.86}},
        {"Cow", {0.98, 0.98, 0.97}, {0.96, 0.76, 0.80}},
        {"Sheep", {0.98, 0.96, 0.92}, {0.40, 0.33, 0.30}},
        {"Owl", {0.62, 0.42, 0.26}, {0.95, 0.82, 0.60}},
        {"Bear", {0.62, 0.40, 0.24}, {0.90, 0.74, 0.55}},
        {"Bunny", {0.92, 0.92, 0.96}, {0.99, 0.84, 0.90}},
        {"Duck", {1.00, 0.84, 0.20}, {1.00, 0.94, 0.60}},
        {"Crab", {0.93, 0.33, 0.25}, {0.98, 0.60, 0.45}},
        {"Octopus", {0.62, 0.42, 0.85}, {0.80, 0.66, 0.95}},
        {"Cat", {0.98, 0.60, 0.20}, {0.99, 0.88, 0.70}},
        {"Dog", {0.80, 0.62, 0.42}, {0.96, 0.88, 0.74}},
        {"Fox", {0.95, 0.45, 0.15}, {0.99, 0.95, 0.90}},
        {"Mouse", {0.70, 0.70, 0.76}, {0.96, 0.80, 0.84}},
        {"Hen", {0.99, 0.97, 0.92}, {0.99, 0.90, 0.70}},
        {"Whale", {0.30, 0.55, 0.90}, {0.75, 0.88, 0.98}},
    };
    // An unknown kind falls back to the frog's colours without its eyes; DrawCard avoids this by
    // asking IsAnimal first.
    Look look = looks.front();
    for (const Look& l : looks) {
        if (kind == l.kind) {
            look = l;
        }
    }
    cairo_t* cr = p.Cr();
    double r = s * 0.4;       // the body's radius
    double hy = y - s * 0.05; // the face's centre
    // Behind the body: ears, crests, legs and claws.
    if (kind == "Cat" || kind == "Fox" || kind == "Pig") {
        for (int side = -1; side <= 1; side += 2) {
            p.Poly({{x + side * r * 0.85, hy - r * 0.35},
                    {x + side * r * 0.75, hy - r * 1.25},
                    {x + side * r * 0.2, hy - r * 0.85}});
            p.FillInk(look.body);
        }
    } else if (kind == "Bear" || kind == "Mouse") {
        for (int side = -1; side <= 1; side += 2) {
            // Mouse ears are half as large again as the bear's, 0.42 r against 0.28 r; the rest of
            // the branch is shared.
            p.Circle(x + side * r * 0.72, hy - r * 0.78, r * (kind == "Mouse" ? 0.42 : 0.28));
            p.FillInk(look.body);
            p.Circle(x + side * r * 0.72, hy - r * 0.78, r * (kind == "Mouse" ? 0.26 : 0.15));
            p.FillInk(look.belly, 0.6);
        }
    } else if (kind == "Bunny") {
        for (int side = -1; side <= 1; side += 2) {
            // The ear tips reach about 1.85 r above the face's centre, which is why a bunny needs
            // a taller card than the others.
            p.Ellipse(x + side * r * 0.38, hy - r * 1.25, r * 0.2, r * 0.6, side * 0.15);
            p.FillInk(look.body);
            p.Ellipse(x + side * r * 0.38, hy - r * 1.22, r * 0.1, r * 0.45, side * 0.15);
            p.FillInk(look.belly, 0.5);
        }
    } else if (kind == "Cow") {
        for (int side = -1; side <= 1; side += 2) {
            p.Poly({{x + side * r * 0.45, hy - r * 0.8},
                    {x + side * r * 0.75, hy - r * 1.25},
                    {x + side * r * 0.7, hy - r * 0.7}});
            p.FillInk({0.95, 0.85, 0.55});
            p.Ellipse(x + side * r * 1.0, hy - r * 0.45, r * 0.28, r * 0.14, side * 0.4);
            p.FillInk(look.body);
        }
    } else if (kind == "Dog") {
        for (int side = -1; side <= 1; side += 2) {
            p.Ellipse(x + side * r * 0.9, hy - r * 0.1, r * 0.22, r * 0.5, side * -0.3);
            p.FillInk({0.55, 0.36, 0.22});
        }
    } else if (kind == "Hen") {
        for (int i = -1; i <= 1; ++i) {
            p.Circle(x + i * r * 0.22, hy - r * 0.95, r * 0.16);
            p.FillInk({0.93, 0.26, 0.21});
        }
    } else if (kind == "Crab") {
        for (int side = -1; side <= 1; side += 2) {
            p.Circle(x + side * r * 1.15, hy - r * 0.5, r * 0.3);
            p.FillInk(look.body);
            // A wedge of white without an outline, laid over the claw so that it looks open.
            p.Poly({{x + side * r * 1.15, hy - r * 0.5},
                    {x + side * r * 1.45, hy - r * 0.85},
                    {x + side * r * 1.2, hy - r * 0.9}});
            p.Set(White);
            cairo_fill(cr);
        }
    } else if (kind == "Octopus") {
        for (int i = 0; i < 6; ++i) {
            // Six arms spread evenly from -0.8 r to +0.8 r, leaning further outward the farther
            // they are from the middle. The body painted later covers their upper ends.
            double lx = x + (i - 2.5) * r * 0.32;
            p.Ellipse(lx, y + r * 0.85, r * 0.13, r * 0.4, (i - 2.5) * 0.15);
            p.FillInk(look.body);
        }
    } else if (kind == "Whale") {
        p.Poly(
            {{x + r * 0.8, y + r * 0.2}, {x + r * 1.45, y - r * 0.3}, {x + r * 1.4, y + r * 0.5}});
        p.FillInk(look.body);
    }
    if (kind != "Octopus" && kind != "Whale") {
        for (int side = -1; side <= 1; side += 2) {
            p.Ellipse(x + side * r * 0.4, y + r * 0.95, r * 0.26, r * 0.14);
            // Duck, hen and owl have orange feet, the others the body's colour. For the sheep that
            // is the wool's colour.
            p.FillInk(kind == "Duck" || kind == "Hen" || kind == "Owl" ? Rgb{0.98, 0.55, 0.13}
                                                                       : look.body);
        }
    }
    // The body, with sheep's wool or owl's tufts around it.
    if (kind == "Sheep") {
        for (int i = 0; i < 10; ++i) {
            double a = i * Tau / 10;
            // Ten puffs gathered in one path reach out to 1.17 r. The body of radius r painted
            // next covers the middle and leaves a woolly rim.
            p.Circle(x + std::cos(a) * r * 0.85, y + std::sin(a) * r * 0.85, r * 0.32);
        }
        p.FillInk(look.body);
    }
    if (kind == "Owl") {
        for (int side = -1; side <= 1; side += 2) {
            p.Poly({{x + side * r * 0.3, hy - r * 0.85},
                    {x + side * r * 0.75, hy - r * 1.2},
                    {x + side * r * 0.8, hy - r * 0.5}});
            p.FillInk(look.body);
        }
    }
    if (kind == "Whale") {
        p.Ellipse(x, y, r * 1.05, r * 0.8);
    } else {
        p.Ellipse(x, y, r, r * 1.02);
    }
    // The sheep swaps its colours: `body` is the wool, already painted, and `belly` is the dark
    // skin used here and for the arms.
    p.FillInk(kind == "Sheep" ? look.belly : look.body, 1.3);
    if (kind == "Cow") {
        // Patches go on after the body and before the belly, so the belly may cover part of them.
        p.Ellipse(x - r * 0.5, y + r * 0.45, r * 0.22, r * 0.16, 0.4);
        p.Ellipse(x + r * 0.55, y - r * 0.55, r * 0.18, r * 0.14, -0.3);
        p.Set({0.30, 0.22, 0.18});
        cairo_fill(cr);
    }
    if (kind == "Whale") {
        p.Ellipse(x - r * 0.1, y + r * 0.4, r * 0.7, r * 0.3);
    } else {
        p.Ellipse(x, y + r * 0.48, r * 0.55, r * 0.42);
    }
    p.FillInk(kind == "Sheep" ? Cream : look.belly, 0.8);
    // Arms, waving, or up in the air.
    if (kind != "Octopus" && kind != "Whale" && kind != "Crab") {
        for (int side = -1; side <= 1; side += 2) {
            if (cheer) {
                // Cheering lifts the arm from 0.2 r below the centre to 0.55 r above it and turns
                // it outward; the body stays as it is.
                p.Ellipse(x + side * r * 0.98, y - r * 0.55, r * 0.16, r * 0.34, side * 0.5);
            } else {
                p.Ellipse(x + side * r * 0.95, y + r * 0.2, r * 0.16, r * 0.3, side * -0.6);
            }
            p.FillInk(kind == "Sheep" ? look.belly : look.body);
        }
    }
    // Has to follow the body, and the noses below have to follow this, since they sit over the
    // middle of the face.
    Face(p, x, hy, r * 1.6, kind != "Sheep", cheer);
    // Noses, beaks and snouts over the face.
    if (kind == "Pig" || kind == "Cow") {
        p.Ellipse(x, hy + r * 0.3, r * 0.3, r * 0.18);
        p.FillInk(kind == "Pig" ? Rgb{0.93, 0.50, 0.60} : Rgb{0.96, 0.76, 0.80}, 0.8);
        for (int side = -1; side <= 1; side += 2) {
            p.Ellipse(x + side * r * 0.1, hy + r * 0.3, r * 0.04, r * 0.06);
            p.Set(Ink);
            cairo_fill(cr);
        }
    } else if (kind == "Duck" || kind == "Owl" || kind == "Hen") {
        p.Poly({{x - r * 0.14, hy + r * 0.08}, {x + r * 0.14, hy + r * 0.08}, {x, hy + r * 0.3}});
        p.FillInk({0.98, 0.55, 0.13}, 0.8);
    } else if (kind != "Frog" && kind != "Octopus" && kind != "Whale" && kind != "Crab") {
        // Reached by the sheep, bear, bunny, cat, dog, fox and mouse: a small dark nose.
        p.Ellipse(x, hy + r * 0.06, r * 0.09, r * 0.06);
        p.FillInk(Ink, 0.3);
    }
    if (kind == "Frog") {
        for (int side = -1; side <= 1; side += 2) {
            // The frog's bulges lie within the outline of the body, so drawn any earlier they
            // would be hidden by it.
            p.Circle(x + side * r * 0.32, hy - r * 0.62, r * 0.2);
            p.FillInk(look.body);
            p.Circle(x + side * r * 0.32, hy - r * 0.62, r * 0.1);
            p.FillInk(Ink, 0.3);
        }
    }
}

// Exact, case-sensitive match. It decides whether DrawCard calls Animal, also for a name with its
// "Cheer" ending cut off.
bool IsAnimal(const std::string& name) {
    static const std::vector<std::string> animals{
        "Frog", "Pig",     "Cow", "Sheep", "Owl", "Bear",  "Bunny", "Duck",
        "Crab", "Octopus", "Cat", "Dog",   "Fox", "Mouse", "Hen",   "Whale"};
    return std::find(animals.begin(), animals.end(), name) != animals.end();
}

// A thing of the book's world made friendly: the figure, then a face on it.
void Friendly(Painter& p, const std::string& name, double w, double h, double s) {
    // The names are tried one after another, and the face is painted after the figure so it stays
    // on top. A name found nowhere leaves the card empty without any error, so a new entry in
    // Cards needs a branch here or in DrawCard.
    double x = w / 2, y = h / 2;
    if (name == "Moon") {
        p.Circle(x, y, s * 0.38);
        p.FillInk({1.00, 0.93, 0.55}, 1.3);
        p.Circle(x + s * 0.18, y - s * 0.14, s * 0.06);
        p.Circle(x - s * 0.2, y + s * 0.2, s * 0.05);
        p.Set({0.95, 0.84, 0.45});
        cairo_fill(p.Cr());
        Face(p, x, y, s * 0.6);
    } else if (name == "Starry") {
        p.Star(x, y + s * 0.03, s * 0.46, 5, -Tau / 4);
        p.FillInk({1.00, 0.82, 0.15}, 1.3);
        Face(p, x, y + s * 0.05, s * 0.42);
    } else if (name == "Puff") {
        Cloud(p, x, y + s * 0.05, s * 0.95);
        Face(p, x, y + s * 0.05, s * 0.4);
    } else if (name == "Motor") {
        Car(p, x, y + s * 0.05, s * 0.9);
        // Small faces on vehicles leave out the cheeks.
        Face(p, x - s * 0.02, y - s * 0.05, s * 0.3, false);
    } else if (name == "Sailor") {
        Boat(p, x, y + s * 0.05, s * 0.95);
        Face(p, x, y + s * 0.22, s * 0.28, false);
    } else if (name == "Zoom") {
        Rocket(p, x, y, s * 0.95);
        Face(p, x, y - s * 0.02, s * 0.22, false);
    } else if (name == "Bouncy") {
        p.Circle(x, y, s * 0.4);
        p.FillInk({0.93, 0.26, 0.21}, 1.3);
        cairo_rectangle(p.Cr(), x - s * 0.4, y - s * 0.08, s * 0.8, s * 0.16);
        p.Set({1, 1, 1});
        cairo_fill(p.Cr());
        Face(p, x, y, s * 0.5);
    } else if (name == "Blocky") {
        cairo_rectangle(p.Cr(), x - s * 0.36, y - s * 0.36, s * 0.72, s * 0.72);
        p.FillInk({0.20, 0.45, 0.85}, 1.3);
        p.Text("A", x + s * 0.22, y - s * 0.22, s * 0.18, {1.00, 0.82, 0.15}, true, true);
        Face(p, x, y + s * 0.05, s * 0.55);
    } else if (name == "Drum") {
        // The lower rim comes first, then the side over its upper half, then the drumhead over the
        // side's top edge, which together look like a cylinder.
        p.Ellipse(x, y + s * 0.28, s * 0.36, s * 0.12);
        p.FillInk({0.93, 0.26, 0.21});
        cairo_rectangle(p.Cr(), x - s * 0.36, y - s * 0.2, s * 0.72, s * 0.48);
        p.FillInk({0.93, 0.26, 0.21}, 1.3);
        p.Ellipse(x, y - s * 0.2, s * 0.36, s * 0.12);
        p.FillInk(Cream);
        Face(p, x, y + s * 0.08, s * 0.45, true);
    } else if (name == "Cake") {
        cairo_rectangle(p.Cr(), x - s * 0.36, y - s * 0.08, s * 0.72, s * 0.4);
        p.FillInk({0.96, 0.62, 0.70}, 1.3);
        // The icing starts above the cake's top edge and overlaps it, hiding the line between
        // them.
        cairo_rectangle(p.Cr(), x - s * 0.36, y - s * 0.14, s * 0.72, s * 0.1);
        p.FillInk(Cream);
        for (int i = -1; i <= 1; ++i) {
            cairo_rectangle(p.Cr(), x + i * s * 0.2 - s * 0.025, y - s * 0.36, s * 0.05, s * 0.22);
            p.FillInk({0.20, 0.45, 0.85}, 0.7);
            p.Ellipse(x + i * s * 0.2, y - s * 0.41, s * 0.035, s * 0.06);
            p.FillInk({0.98, 0.55, 0.13}, 0.6);
        }
        Face(p, x, y + s * 0.14, s * 0.4);
    } else if (name == "Lamp") {
        cairo_rectangle(p.Cr(), x - s * 0.04, y, s * 0.08, s * 0.4);
        p.FillInk({0.35, 0.35, 0.40});
        // The globe reaches below the top of the post, so it is painted after it to cover the end.
        p.Circle(x, y - s * 0.12, s * 0.26);
        p.FillInk({1.00, 0.93, 0.55}, 1.3);
        Face(p, x, y - s * 0.12, s * 0.4);
    } else if (name == "Shroom") {
        Mushroom(p, x, y, s * 0.95);
        // Placed below the cap, so the face sits on the stem.
        Face(p, x, y + s * 0.2, s * 0.25, false);
    }
}

// Wrapping paper for a present: warm red with golden dots and a green ribbon across.
void GiftPaper(Painter& p, double w, double h) {
    cairo_rectangle(p.Cr(), 0, 0, w, h);
    p.Set({0.86, 0.18, 0.22});
    cairo_fill(p.Cr());
    for (int i = 0; i < 40; ++i) {
        // Dots may overlap or hang over the edge, where the surface cuts them off.
        p.Circle(p.Uniform(0, w), p.Uniform(0, h), w * 0.035);
        p.Set({1.00, 0.82, 0.15});
        cairo_fill(p.Cr());
    }
    // Both ribbon bands go into one path and are filled together, each 16 percent wide and
    // centred.
    cairo_rectangle(p.Cr(), w * 0.42, 0, w * 0.16, h);
    cairo_rectangle(p.Cr(), 0, h * 0.42, w, h * 0.16);
    p.FillInk({0.18, 0.62, 0.33}, 1.5);
}

// White stars on nothing: a spot light's cookie.
void StarStencil(Painter& p, double w, double h) {
    for (int i = 0; i < 9; ++i) {
        // Odd stars lie on a ring of 0.3 w and even ones on 0.18 w, which spreads them over the
        // round beam.
        double a = i * Tau / 9 + 0.3, r = i % 2 ? w * 0.3 : w * 0.18;
        p.Star(w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r, w * p.Uniform(0.07, 0.11), 5,
               p.Uniform(0, Tau));
    }
    p.Star(w / 2, h / 2, w * 0.14, 5, -Tau / 4);
    // The ten stars are still one path and are filled here in a single step. Nothing paints the
    // background, so it keeps the transparency the surface came with.
    cairo_set_source_rgb(p.Cr(), 1, 1, 1);
    cairo_fill(p.Cr());
}

// A rainbow with a little cloud at each foot: a projector's picture.
void RainbowArc(Painter& p, double w, double h) {
    const Rgb bands[] = {{0.93, 0.26, 0.21}, {0.98, 0.55, 0.13}, {1.00, 0.82, 0.15},
                         {0.55, 0.78, 0.24}, {0.20, 0.45, 0.85}, {0.42, 0.30, 0.75}};
    double band = h * 0.09;
    cairo_set_line_width(p.Cr(), band);
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(p.Cr());
        // The radius shrinks by exactly one line width per band, so the colours touch without gaps
        // or overlap. At h = 128 the bands are 11.5 wide and the outer one has a radius of about
        // 102.
        cairo_arc(p.Cr(), w / 2, h * 0.95, h * 0.8 - i * band, Tau / 2, Tau);
        p.Set(bands[i]);
        cairo_stroke(p.Cr());
    }
    // Painted last, so the clouds cover the cut ends of the bands.
    Cloud(p, w * 0.14, h * 0.9, w * 0.22);
    Cloud(p, w * 0.86, h * 0.9, w * 0.22);
}

// A soft four-pointed twinkle: a particle.
void Twinkle(Painter& p, double w, double h) {
    // The glow fades from full white at the centre to nothing at w / 2. Beyond its last stop the
    // gradient stays fully clear, so the corners of the card remain transparent.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.25, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(p.Cr(), glow);
    cairo_paint(p.Cr());
    // The context holds its own reference to the pattern, so ours can be dropped now.
    cairo_pattern_destroy(glow);
    p.Star(w / 2, h / 2, w * 0.5, 4, 0);
    cairo_set_source_rgba(p.Cr(), 1, 1, 1, 0.8);
    cairo_fill(p.Cr());
}

// A soft round shadow for what stands on the page.
void SoftShadow(Painter& p, double w, double h) {
    cairo_save(p.Cr());
    // Scaling makes the card 2 by 2, so a circle of radius 1 around (1, 1) fills it; on a card
    // that is not square the shadow becomes an ellipse.
    cairo_scale(p.Cr(), w / 2, h / 2);
    cairo_pattern_t* shade = cairo_pattern_create_radial(1, 1, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.2, 0.1, 0.05, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 0.6, 0.2, 0.1, 0.05, 0.3);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.2, 0.1, 0.05, 0);
    cairo_set_source(p.Cr(), shade);
    cairo_paint(p.Cr());
    cairo_pattern_destroy(shade);
    cairo_restore(p.Cr());
}

// A strip of meadow for the front of the scene.
void GrassStrip(Painter& p, double w, double h) {
    for (int i = 0; i < 16; ++i) {
        // Tufts are spaced 0.0625 w apart but 0.1 w wide at the foot, so neighbours overlap and
        // the strip has no gaps.
        double x = w * (i + 0.5) / 16, s = h * p.Uniform(0.55, 0.95);
        p.Poly({{x - w * 0.05, h},
                {x - w * 0.015, h - s},
                {x + w * 0.01, h - s * 0.45},
                {x + w * 0.03, h - s * 0.9},
                {x + w * 0.05, h}});
        p.FillInk(p.Chance(0.5) ? Rgb{0.55, 0.78, 0.24} : Rgb{0.18, 0.62, 0.33}, 1.2);
    }
    for (int i = 0; i < 4; ++i) {
        // After the grass, so the flowers stand in front of it, at 0.12, 0.37, 0.62 and 0.87 of
        // the width.
        Flower(p, w * (0.12 + i * 0.25), h * 0.3, h * 0.5);
    }
}

// Grows the coverage by `r` pixels: the paper the figure was cut from.
void DieCut(cairo_surface_t* art, cairo_t* cr, int r) {
    // Makes cairo finish pending drawing before the pixels are read directly.
    cairo_surface_flush(art);
    int w = cairo_image_surface_get_width(art), h = cairo_image_surface_get_height(art);
    int stride = cairo_image_surface_get_stride(art);
    // The surface must be an ARGB32 image: the loop below steps four bytes per pixel and reads the
    // alpha from the fourth, which is its place on little-endian machines.
    const uint8_t* data = cairo_image_surface_get_data(art);
    // A separate mask is needed, because growing the alpha in place would feed already grown
    // pixels back in and spread without end.
    cairo_surface_t* paper = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    uint8_t* out = cairo_image_surface_get_data(paper);
    // Rows may be padded, so both surfaces are addressed through their own stride and not through
    // the width.
    int ostride = cairo_image_surface_get_stride(paper);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int best = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    // Limits the search to a disc, which rounds the paper's corners. For r = 4 the
                    // offset (4, 0) counts, while (3, 3) does not, as 18 is more than 16.
                    // Neighbours outside the image are skipped.
                    if (dx * dx + dy * dy > r * r || sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        continue;
                    }
                    // Takes the strongest alpha nearby, so soft edges in the art stay soft in the
                    // paper. The work per pixel grows with the square of r.
                    best = std::max(best, static_cast<int>(data[sy * stride + sx * 4 + 3]));
                }
            }
            out[y * ostride + x] = static_cast<uint8_t>(best);
        }
    }
    // Tells cairo that the pixels were changed behind its back.
    cairo_surface_mark_dirty(paper);
    cairo_save(cr);
    // Paints beneath what is already there: the art stays on top, and paper shows around it and
    // through half-transparent parts.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_rgb(cr, 0.99, 0.97, 0.92);
    // The mask is laid at the origin, pixel on pixel, so the context must come without a scale or
    // an offset of its own.
    cairo_mask_surface(cr, paper, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(paper);
}

} // namespace

// The name seeds the random details and also selects the drawing in DrawCard, so renaming a card
// changes or loses its picture. The last value says whether a paper edge is added.
const std::vector<CardInfo>& Cards() {
    static const std::vector<CardInfo> cards{
        {"Tree", 256, 256, true},
        {"House", 256, 256, true},
        {"Friend", 256, 256, true},
        {"Flower", 128, 128, true},
        {"Sun", 256, 256, true},
        {"Cloud", 256, 128, true},
        {"Balloon", 128, 192, true},
        {"Grass", 512, 96, true},
        {"Gift", 128, 128, false},
        {"Stars", 128, 128, false},
        {"Rainbow", 256, 128, false},
        {"Twinkle", 32, 32, false},
        {"Shadow", 64, 64, false},
        // The page scenes' characters.
        {"Frog", 128, 128, true},
        {"Pig", 128, 128, true},
        {"Cow", 128, 128, true},
        {"Sheep", 128, 128, true},
        {"Owl", 128, 128, true},
        {"Bear", 128, 128, true},
        {"Bunny", 128, 160, true},
        {"Duck", 128, 128, true},
        {"Crab", 128, 128, true},
        {"Octopus", 128, 128, true},
        {"Cat", 128, 128, true},
        {"Dog", 128, 128, true},
        {"Fox", 128, 128, true},
        {"Mouse", 128, 128, true},
        {"Hen", 128, 128, true},
        {"Whale", 160, 128, true},
        {"Moon", 128, 128, true},
        {"Starry", 128, 128, true},
        {"Puff", 160, 112, true},
        {"Motor", 160, 128, true},
        {"Sailor", 160, 160, true},
        {"Zoom", 128, 160, true},
        {"Bouncy", 128, 128, true},
        {"Blocky", 128, 128, true},
        {"Drum", 128, 128, true},
        {"Cake", 128, 128, true},
        {"Lamp", 96, 128, true},
        {"Shroom", 128, 128, true},
        // The animals' cheering poses, for the endings.
        {"FrogCheer", 128, 128, true},
        {"PigCheer", 128, 128, true},
        {"CowCheer", 128, 128, true},
        {"SheepCheer", 128, 128, true},
        {"OwlCheer", 128, 128, true},
        {"BearCheer", 128, 128, true},
        {"BunnyCheer", 128, 160, true},
        {"DuckCheer", 128, 128, true},
        {"CrabCheer", 128, 128, true},
        {"OctopusCheer", 128, 128, true},
        {"CatCheer", 128, 128, true},
        {"DogCheer", 128, 128, true},
        {"FoxCheer", 128, 128, true},
        {"MouseCheer", 128, 128, true},
        {"HenCheer", 128, 128, true},
        {"WhaleCheer", 160, 128, true},
    };
    return cards;
}

// Draws one card: seeds a painter from the name, picks the drawing by that name, then adds paper
// if the card is die-cut.
void DrawCard(cairo_t* cr, const CardInfo& card) {
    uint32_t seed = 2166136261u;
    for (const char* c = card.name; *c; ++c) {
        seed = (seed ^ static_cast<uint8_t>(*c)) * 16777619u;
    }
    double w = card.width, h = card.height, s = std::min(w, h);
    // Outlines are heavier than on a page and follow the shorter side: 2.5 for 256, 1.25 for 128.
    Painter p(cr, seed, s / 256.0 * 2.5);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    std::string name = card.name;
    // Leaves 6 percent on each side for the paper. A card with a shorter side of 128 gets a margin
    // of 7.68 and a figure size of 112.64.
    double margin = card.dieCut ? s * 0.06 : 0;
    double fs = s - 2 * margin; // the figure's size within the card
    if (name == "Tree") {
        Tree(p, w / 2, h * 0.5, fs * 0.95);
    } else if (name == "House") {
        House(p, w / 2, h * 0.64, fs * 0.95);
    } else if (name == "Friend") {
        AnimalFace(p, w / 2, h * 0.55, fs * 1.05);
    } else if (name == "Flower") {
        // The heights in this chain differ because the figures are not centred on their own
        // origin; the flower's stem hangs down, so its blossom goes at 35 percent.
        Flower(p, w / 2, h * 0.35, fs * 0.9);
    } else if (name == "Sun") {
        Sun(p, w / 2, h / 2, fs * 0.85);
    } else if (name == "Cloud") {
        Cloud(p, w / 2, h * 0.55, w * 0.75);
    } else if (name == "Balloon") {
        Balloon(p, w / 2, h * 0.3, w * 0.75);
    } else if (name == "Grass") {
        // The grass ends one margin above the lower edge, which leaves room for paper under it.
        GrassStrip(p, w, h - margin);
    } else if (name == "Gift") {
        GiftPaper(p, w, h);
    } else if (name == "Stars") {
        StarStencil(p, w, h);
    } else if (name == "Rainbow") {
        RainbowArc(p, w, h);
    } else if (name == "Twinkle") {
        Twinkle(p, w, h);
    } else if (name == "Shadow") {
        SoftShadow(p, w, h);
    } else if (IsAnimal(name)) {
        // For the bunny, r is about 37 and y about 90 at h = 160, which puts the ear tips near 17.
        // At a height of 128 they would be cut off.
        Animal(p, name, w / 2, h * 0.56, fs * 0.82, false);
    } else if (name.size() > 5 && name.ends_with("Cheer") &&
               IsAnimal(name.substr(0, name.size() - 5))) {
        // "FrogCheer" becomes "Frog" with the arms up. The figure is a little smaller and lower
        // than the calm one, which gives the raised arms room.
        Animal(p, name.substr(0, name.size() - 5), w / 2, h * 0.6, fs * 0.78, true);
    } else {
        Friendly(p, name, w, h, fs);
    }
    cairo_restore(cr);
    if (card.dieCut) {
        // Runs last because it needs the finished alpha. The paper takes 60 percent of the margin,
        // rounded down: 7.68 gives 4 pixels and 15.36 gives 9, so a clear rim can remain at the
        // card's edge.
        DieCut(cairo_get_target(cr), cr, static_cast<int>(margin * 0.6));
    }
}

} // namespace book
