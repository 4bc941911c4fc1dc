#pragma once
// Reads JPEG images into RGB24 textures (greyscale ones too).
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <cstddef>
#include <memory>

namespace engine {

Result<std::shared_ptr<Texture>> DecodeJpeg(const void* data, size_t size);

// A PNG or a JPEG, told apart by the first bytes.
Result<std::shared_ptr<Texture>> DecodeImage(const void* data, size_t size);

} // namespace engine
