#pragma once
// Reads PNG images into textures: RGBA32 when the image has transparency, RGB24 otherwise.
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>

namespace engine {

Result<std::shared_ptr<Texture>> ReadPngFile(const std::filesystem::path& file);
Result<std::shared_ptr<Texture>> DecodePng(const void* data, size_t size);

} // namespace engine
