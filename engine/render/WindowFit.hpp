#pragma once
// Where a portrait picture goes in a rectangle: the largest rectangle of the given aspect that
// fits, centred. It sizes a new window on the display's usable area and places the frame inside
// a window of any shape, with bars at the sides or at the top and bottom.
#include <optional>
#include <vector>

namespace engine {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest aspectWidth:aspectHeight rectangle inside `area`, centred in it; at least 1x1.
PixelRect FitAspect(const PixelRect& area, int aspectWidth, int aspectHeight);

// Whether `inner` lies wholly inside `outer`.
bool Contains(const PixelRect& outer, const PixelRect& inner);

// Where a new window goes: the remembered place while it lies wholly on one of the displays'
// usable areas and is not tiny, else the largest portrait size on the first display, centred.
PixelRect ChoosePlacement(const std::optional<PixelRect>& remembered,
                          const std::vector<PixelRect>& usableAreas);

} // namespace engine
