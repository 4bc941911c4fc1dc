#pragma once
// Fast PNG writing for photos and frames: filtered rows compressed in one pass with
// libdeflate. The files are ordinary PNG (8-bit RGB or RGBA) that any reader decodes exactly.
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

struct PngOptions {
    int level = 1; // libdeflate level, 1 (fastest) to 12
    PngFilter filter = PngFilter::Up;
};

Result<std::vector<uint8_t>> EncodePng(const Texture& texture, const PngOptions& options = {});
// Writes through a temporary file and a rename, so a failed write leaves no partial file.
Status WritePng(const Texture& texture, const std::string& path, const PngOptions& options = {});

} // namespace engine
