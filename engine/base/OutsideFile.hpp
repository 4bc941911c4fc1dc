#pragma once
// The one way to read a file the application did not just write: opened without blocking,
// regular files only (a folder, FIFO, device or socket is refused), at most a cap that depends
// on the kind of file, and no more than fstat said the file holds.
#include "engine/base/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// What a file is for and the most it may hold.
struct FileKind {
    const char* name;
    size_t maxBytes;
};

namespace FileKinds {
inline constexpr FileKind Config{"configuration", size_t{1} << 20};
inline constexpr FileKind Template{"template", size_t{8} << 20};
inline constexpr FileKind Text{"text resource", size_t{8} << 20};
inline constexpr FileKind Script{"input script", size_t{16} << 20};
inline constexpr FileKind Picture{"picture", size_t{64} << 20};
inline constexpr FileKind Audio{"audio clip", size_t{64} << 20};
inline constexpr FileKind Target{"target file", size_t{64} << 20};
inline constexpr FileKind Small{"small text file", size_t{64} << 10};
} // namespace FileKinds

// The file's bytes (its first `first` bytes, when it holds more), or why they cannot be had
// (the error names the file). The cap applies to the whole file.
Result<std::string> ReadOutsideFile(const std::filesystem::path& file, FileKind kind,
                                    size_t first = SIZE_MAX);

// `file` with every link followed, if that is still inside `folder` (links followed too).
Result<std::filesystem::path> RealPathInside(const std::filesystem::path& folder,
                                             const std::filesystem::path& file);

} // namespace engine
