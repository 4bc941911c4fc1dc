/*
 * Copies the packed words of a picture into a byte texture, clipping the rectangle once so that
 * the inner loop needs no bounds tests.
 */
#include "engine/render/RenderTexture.hpp"

#include <algorithm>

namespace engine {

Texture RenderTexture::ReadPixels() const {
    Texture t(width, height, PixelFormat::RGB24);
    ReadPixels(t, 0, 0, width, height, 0, 0);
    return t;
}

void RenderTexture::ReadPixels(Texture& dst, int x, int y, int w, int h, int dstX, int dstY) const {
    // The limits are in source pixels; x - dstX is the column that lands on the target's column 0.
    // With x = 10 and dstX = -4 copying starts at column 14.
    int x0 = std::max({x, 0, x - dstX}), y0 = std::max({y, 0, y - dstY});
    int x1 = std::min({x + w, width, x + dst.width - dstX});
    int y1 = std::min({y + h, height, y + dst.height - dstY});
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    int ch = dst.Channels();
    for (int sy = y0; sy < y1; ++sy) {
        const uint32_t* src = pixels.data() + static_cast<size_t>(sy) * width;
        uint8_t* out = dst.Row(sy - y + dstY) + static_cast<size_t>(x0 - x + dstX) * ch;
        for (int sx = x0; sx < x1; ++sx, out += ch) {
            uint32_t p = src[sx];
            // Colours are copied as stored, still multiplied by alpha.
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            if (ch == 4) {
                out[3] = static_cast<uint8_t>(p >> 24);
            }
        }
    }
}

} // namespace engine
