/*
 * Works out rectangles for a portrait picture and for the window that shows it. FitAspect does the
 * sizing, Contains tests whether a remembered place is still on a display, and ChoosePlacement
 * combines the two. The functions keep no state.
 */
#include "engine/render/WindowFit.hpp"

#include <algorithm>
#include <cstdint>

namespace engine {

PixelRect FitAspect(const PixelRect& area, int aspectWidth, int aspectHeight) {
    if (aspectWidth <= 0 || aspectHeight <= 0 || area.width <= 0 || area.height <= 0) {
        // Without a usable shape the area itself comes back, raised to at least 1 x 1.
        return {area.x, area.y, std::max(area.width, 1), std::max(area.height, 1)};
    }
    // NOTE: in 64 bits: a wide area times an aspect of thousands must not overflow.
    int64_t width = area.width;
    int64_t height = width * aspectHeight / aspectWidth;
    // Full width is tried first. For 9:16 in 1920 x 1040 the height would be 3413, so height drops
    // to 1040, width becomes 585 and x is 667.
    if (height > area.height) {
        height = area.height;
        width = height * aspectWidth / aspectHeight;
    }
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    return {area.x + static_cast<int>((area.width - width) / 2),
            area.y + static_cast<int>((area.height - height) / 2), static_cast<int>(width),
            static_cast<int>(height)};
}

PixelRect ChoosePlacement(const std::optional<PixelRect>& remembered,
                          const std::vector<PixelRect>& usableAreas) {
    // NOTE: smaller than this the screens cannot be read; it was a mistake, not a choice.
    constexpr int Smallest = 90;
    if (remembered && remembered->width >= Smallest && remembered->height >= Smallest) {
        for (const PixelRect& area : usableAreas) {
            // A window spread over two displays fails this, since one area must hold it entirely.
            if (Contains(area, *remembered)) {
                return *remembered;
            }
        }
    }
    return FitAspect(usableAreas.empty() ? PixelRect{0, 0, 540, 960} : usableAreas.front(), 9, 16);
}

// Touching edges count as inside. The sums use 64 bits because a position plus a size can exceed
// an int.
bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
           int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

} // namespace engine
