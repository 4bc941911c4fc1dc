#pragma once
// Frames drawn headless against reviewed pictures (tests/engine/render/data), and libpng's own
// reading of a PNG, so the renderer's encoder is checked by a reader that is not ours.
// PB_UPDATE_REFERENCE=1 rewrites a picture from its frame (look at it before committing it).
#include "engine/assets/Texture.hpp"
#include "engine/render/PngEncoder.hpp"
#include "tests/support/ReadFile.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pbtest {

// Reads a PNG with libpng into 8-bit RGB or RGBA.
inline bool ReadPng(const std::vector<uint8_t>& bytes, engine::PixelFormat format,
                    engine::Texture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return false;
    }
    image.format = format == engine::PixelFormat::RGB24 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    out = engine::Texture(static_cast<int>(image.width), static_cast<int>(image.height), format);
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// How far an RGB frame may stand from its picture: the mean difference of a byte, and how few
// bytes may be more than 64 off (fewer than one in `farOneIn`).
struct PictureTolerance {
    double mean;
    size_t farOneIn;
};

// NOTE: font rasterising may differ by a shade between library versions; the rest may not.
inline void ExpectMatchesPicture(const engine::Texture& frame, const std::string& picture,
                                 PictureTolerance tolerance) {
    if (std::getenv("PB_UPDATE_REFERENCE")) {
        ASSERT_TRUE(engine::WritePng(frame, picture).Ok());
    }
    const std::string file = ReadFile(picture);
    engine::Texture expected;
    ASSERT_TRUE(ReadPng(std::vector<uint8_t>(file.begin(), file.end()), engine::PixelFormat::RGB24,
                        expected))
        << picture;
    ASSERT_EQ(expected.pixels.size(), frame.pixels.size()) << picture;
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        int d = std::abs(int(frame.pixels[i]) - int(expected.pixels[i]));
        total += d;
        far += d > 64;
    }
    double mean = static_cast<double>(total) / static_cast<double>(frame.pixels.size());
    EXPECT_LT(mean, tolerance.mean) << picture;
    EXPECT_LT(far, static_cast<int>(frame.pixels.size() / tolerance.farOneIn)) << picture;
}

} // namespace pbtest
