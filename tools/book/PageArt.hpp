#pragma once
// Draws one book page from primitives with seeded randomness, so the same page comes out the same
// on every run and on every surface (PNG for the targets, PDF for printing).
#include "tools/book/BookPages.hpp"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace book {

// Fills the rectangle (0, 0)-(width, height) of `cr` with the page's picture.
void DrawPage(cairo_t* cr, const PageInfo& page, double width, double height);

// The figures the pages are drawn with, for other pictures of the book's world.
enum class FigureKind {
    Tree,
    House,
    Flower,
    Sun,
    Cloud,
    Fish,
    AnimalFace,
    Bird,
    Ball,
    Block,
    Star,
    Car,
    Mushroom,
    Butterfly,
    Balloon,
    Boat,
    Rocket,
    Heart,
    Shape,
    Planet
};

// Draws one figure around (x, y) at size s, outlined in ink lines of `unit` (a page 800 wide
// has unit 1). `seed` picks its colours and details: the same seed draws the same figure.
void DrawFigure(cairo_t* cr, FigureKind kind, double x, double y, double s, uint32_t seed,
                double unit);

// The pictures of the page scenes' pop-up cards, in the pages' own style.
struct CardInfo {
    const char* name;
    int width, height;
    bool dieCut; // cut out of paper: a white margin follows the figure's outline
};
const std::vector<CardInfo>& Cards();
// Draws the card's picture on a transparent `card.width` x `card.height` surface.
void DrawCard(cairo_t* cr, const CardInfo& card);

} // namespace book
