#pragma once
// Pixel images (camera frames, loaded pictures, render read-back) and sprites cut from them.
// Rows run top to bottom; RGBA is straight (not premultiplied) alpha.
#include "engine/base/Math.hpp"
#include "engine/scene/RectTransform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class PixelFormat { RGB24, RGBA32 };

struct Texture {
    using AssetTag = void;

    std::string name;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA32;
    std::vector<uint8_t> pixels;
    // Bumped by whoever changes the pixels, so caches of derived images know to refresh.
    uint64_t version = 0;

    Texture() = default;
    Texture(int w, int h, PixelFormat f) : width(w), height(h), format(f) {
        pixels.assign(static_cast<size_t>(w) * h * Channels(), 0);
    }
    int Channels() const { return format == PixelFormat::RGB24 ? 3 : 4; }
    size_t Stride() const { return static_cast<size_t>(width) * Channels(); }
    uint8_t* Row(int y) { return pixels.data() + Stride() * y; }
    const uint8_t* Row(int y) const { return pixels.data() + Stride() * y; }
};

struct Sprite {
    using AssetTag = void;

    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;              // in texture pixels, origin top-left
    Vec2 pivot{0.5f, 0.5f}; // fraction of rect
    float pixelsPerUnit = 100;
};

} // namespace engine
