/*
 * Decodes JPEG bytes in memory into an RGB24 texture through libjpeg, and chooses between that and
 * the PNG decoder by the leading bytes. libjpeg reports a fatal error through a callback that must
 * not return, so the callback jumps back into DecodeJpeg, which frees the decoder and returns the
 * message as an Error. The size is checked after the header is read and before the pixels are
 * allocated.
 */
#include "engine/assets/JpegReader.hpp"

#include "engine/assets/PngReader.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace engine {
namespace {

// NOTE: a hostile file must not make us allocate gigabytes.
constexpr JDIMENSION MaxSide = 16384;

// libjpeg only knows the manager inside; OnError casts that pointer back to the whole trap, which
// works because manager is the first member. Keep it first.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// Replaces libjpeg's own printing of warnings and traces, so a damaged but still decodable image
// loads silently.
void OnWarning(j_common_ptr, int) {}

} // namespace

Result<std::shared_ptr<Texture>> DecodeJpeg(const void* data, size_t size) {
    // NOTE: everything with a destructor lives outside the part a longjmp can leave.
    auto texture = std::make_shared<Texture>();
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = &OnError;
    trap.manager.emit_message = &OnWarning;
    trap.message[0] = '\0';
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return Error{std::string("not a readable JPEG image: ") + trap.message};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > MaxSide ||
        info.image_height > MaxSide) {
        std::snprintf(trap.message, sizeof trap.message, "unsupported size %ux%u", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return Error{std::string("JPEG image of ") + trap.message};
    }
    // Greyscale is widened to three channels here, to match the RGB24 rows allocated below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    texture->width = static_cast<int>(info.output_width);
    texture->height = static_cast<int>(info.output_height);
    texture->format = PixelFormat::RGB24;
    texture->pixels.resize(texture->Stride() * static_cast<size_t>(texture->height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = texture->Row(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return texture;
}

Result<std::shared_ptr<Texture>> DecodeImage(const void* data, size_t size) {
    static constexpr unsigned char PngMagic[] = {0x89, 'P', 'N', 'G'};
    static constexpr unsigned char JpegMagic[] = {0xFF, 0xD8, 0xFF};
    // The length is compared first, so input shorter than the signature is refused without being
    // read.
    if (size >= sizeof PngMagic && std::memcmp(data, PngMagic, sizeof PngMagic) == 0) {
        return DecodePng(data, size);
    }
    if (size >= sizeof JpegMagic && std::memcmp(data, JpegMagic, sizeof JpegMagic) == 0) {
        return DecodeJpeg(data, size);
    }
    return Error{"neither a PNG nor a JPEG image"};
}

} // namespace engine
