#pragma once
// Draws one book page from primitives with seeded randomness, so the same page comes out the same
// on every run and on every surface (PNG for the targets, PDF for printing).
#include "tools/book/BookPages.hpp"

#include <cairo.h>

namespace book {

// Fills the rectangle (0, 0)-(width, height) of `cr` with the page's picture.
void DrawPage(cairo_t* cr, const PageInfo& page, double width, double height);

} // namespace book
