#pragma once
// A downloadable file kept in a local cache ("files" in the data folder) with its version in
// the stored settings under its original name. The name comes from the server, so it must be
// a plain file name: one that would climb out of the folder or name another is refused.
#include "engine/base/Result.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class StoredSettings;
}

namespace app {

class FileRequestModel;

class NetworkFileModel {
  public:
    static inline std::string FILES_SUB_DIRECTORY = "files";
    // Set by the network service when it is made: the persistent data folder, "/", "files".
    static inline std::string FILES_DIRECTORY;

    std::string path;
    std::string extension;
    std::string originalName;
    std::string version;
    std::string size;
    bool enableShowFile = true;
    std::shared_ptr<FileRequestModel> request;

    // originalName without its double quotes.
    std::string Name() const;
    // False for an empty name, ".", "..", or one with a slash, a backslash or a NUL.
    static bool IsPlainFileName(std::string_view name);
    // Empty when Name() is not a plain file name.
    std::string BuildPathToCacheFile(bool skipPath) const;
    bool IsFileExistsInCache() const;
    void SaveFileVersion(engine::StoredSettings& settings) const;
    // The stored version (default empty) differs from `version`.
    bool IsOutOfDateVersion(const engine::StoredSettings& settings) const;
    // Writes the bytes beside the cached file under a temporary name and renames it into place,
    // so the cache holds the old file or the whole new one, never a part.
    engine::Status SaveToCache(std::span<const uint8_t> bytes) const;
};

} // namespace app
