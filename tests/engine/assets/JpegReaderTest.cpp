// JPEG pictures (downloaded textures): decoded to RGB, greyscale ones too; broken ones refused.
#include "engine/assets/JpegReader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Compresses a flat picture to JPEG in memory: (200, 100, 40) with three components, plain 200
// with one. A single colour loses little in compression, so the tests can compare decoded values
// closely.
std::vector<unsigned char> Encode(int w, int h, int components, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, since creating it can
    // already report errors.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w * components));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < components; ++c) {
                row[static_cast<size_t>(x * components + c)] =
                    static_cast<unsigned char>(c == 0 ? 200 : (c == 1 ? 100 : 40));
            }
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(out, out + size);
    // The library allocated this buffer and leaves it to the caller; destroying the compressor
    // does not free it.
    std::free(out);
    return bytes;
}

TEST(JpegReaderTest, ColourAndGreyPicturesDecodeToRgb) {
    struct Case {
        int components;
        int r, g, b;
    };
    for (const Case& c : {Case{3, 200, 100, 40}, Case{1, 200, 200, 200}}) {
        SCOPED_TRACE(c.components);
        auto bytes = Encode(24, 16, c.components, 95);
        auto texture = engine::DecodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(texture.Ok()) << texture.ErrorText();
        EXPECT_EQ(texture.Value()->width, 24);
        EXPECT_EQ(texture.Value()->height, 16);
        EXPECT_EQ(texture.Value()->format, engine::PixelFormat::RGB24);
        // Pixel (12, 8), the middle of the 24x16 picture, at three bytes a pixel. JPEG is lossy,
        // hence the tolerance of 4.
        const uint8_t* px = texture.Value()->Row(8) + 3 * 12;
        EXPECT_NEAR(px[0], c.r, 4);
        EXPECT_NEAR(px[1], c.g, 4);
        EXPECT_NEAR(px[2], c.b, 4);
    }
}

TEST(JpegReaderTest, BrokenPicturesAreRefused) {
    auto bytes = Encode(24, 16, 3, 90);
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 40);
    // A real picture cut after 40 bytes, a bare start of a JPEG, the signature of another format,
    // and no bytes at all, where data() may be null.
    const std::vector<std::vector<unsigned char>> cases = {
        cut, {0xFF, 0xD8, 0xFF}, {'G', 'I', 'F', '8'}, {}};
    for (const auto& c : cases) {
        auto texture = engine::DecodeImage(c.data(), c.size());
        EXPECT_FALSE(texture.Ok());
        EXPECT_FALSE(texture.ErrorText().empty());
    }
}

} // namespace
