/*
 * Decodes PNG data, from a file or from memory, with libpng's simplified API. Both entry points
 * start a read on a blank image and hand it to Finish, which checks the outcome and the size,
 * picks the pixel format and fills the texture. The encoded bytes must stay alive until Finish
 * returns, as libpng reads them in place.
 */
#include "engine/assets/PngReader.hpp"

#include "engine/base/OutsideFile.hpp"

#include <png.h>

#include <cstring>

namespace engine {
namespace {

// NOTE: a hostile file must not make us allocate gigabytes.
constexpr png_uint_32 MaxSide = 16384;

Result<std::shared_ptr<Texture>> Finish(png_image& image, std::string name) {
    // The callers ignore the result of the begin call; a failure there is caught here.
    if (PNG_IMAGE_FAILED(image)) {
        std::string why = image.message;
        png_image_free(&image);
        return Error{"not a readable PNG image: " + why};
    }
    if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide) {
        png_image_free(&image);
        return Error{"PNG image of unsupported size " + std::to_string(image.width) + "x" +
                     std::to_string(image.height)};
    }
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting format before the final read makes libpng convert, so palette, grey and 16-bit
    // images also arrive as 8-bit RGB or RGBA.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    auto texture =
        std::make_shared<Texture>(static_cast<int>(image.width), static_cast<int>(image.height),
                                  alpha ? PixelFormat::RGBA32 : PixelFormat::RGB24);
    texture->name = std::move(name);
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(),
                               static_cast<png_int_32>(texture->Stride()), nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Error{"broken PNG image: " + why};
    }
    return texture;
}

png_image Blank() {
    png_image image;
    // libpng requires its opaque pointer to start out null.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

} // namespace

Result<std::shared_ptr<Texture>> ReadPngFile(const std::filesystem::path& file) {
    auto bytes = ReadOutsideFile(file, FileKinds::Picture);
    if (!bytes) {
        return Error{bytes.ErrorText()};
    }
    png_image image = Blank();
    png_image_begin_read_from_memory(&image, bytes->data(), bytes->size());
    return Finish(image, file.stem().string());
}

Result<std::shared_ptr<Texture>> DecodePng(const void* data, size_t size) {
    png_image image = Blank();
    png_image_begin_read_from_memory(&image, data, size);
    return Finish(image, {});
}

} // namespace engine
