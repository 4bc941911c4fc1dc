#pragma once
// A picture the renderer draws into: the screen's frame or a camera's off-screen target.
// Pixels are premultiplied ARGB words (the drawing library's native layout), rows top to bottom.
#include "engine/assets/Texture.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct RenderTexture {
    int width = 0;
    int height = 0;
    // NOTE: the depth buffer's bits are kept for callers that ask; flat content is ordered by
    // distance from the camera, so no per-pixel depth is stored.
    int depthBits = 24;
    std::vector<uint32_t> pixels;

    RenderTexture() = default;
    RenderTexture(int w, int h, int depth = 24) : depthBits(depth) { Resize(w, h); }
    static std::shared_ptr<RenderTexture> Create(int w, int h, int depth = 24) {
        return std::make_shared<RenderTexture>(w, h, depth);
    }
    void Resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    }
    int Stride() const { return width * 4; }

    // The whole picture as an RGB 24-bit texture.
    Texture ReadPixels() const;
    // Copies the rectangle (x, y, w, h; top-left origin) into `dst` at (dstX, dstY), clipped to
    // both; `dst` may be RGB24 or RGBA32.
    void ReadPixels(Texture& dst, int x, int y, int w, int h, int dstX, int dstY) const;
};

} // namespace engine
