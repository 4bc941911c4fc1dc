#pragma once
// The one way to write a whole file that must survive a crash or a power cut: a fresh temporary
// file beside it takes the bytes, is flushed to the disk and renamed over the file, and the
// folder's entry is flushed too. A failure leaves no file, and an older file of the name as it
// was.
#include "engine/base/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace engine {

// The bytes as the whole of `file`; the error names the file and the reason.
Status WriteFileDurably(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Removes the temporary files of writers that died in `folder` before their rename (named
// ".<file>.<process>-<n>"); those of a running process are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

} // namespace engine
