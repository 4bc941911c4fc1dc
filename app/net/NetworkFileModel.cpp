/*
 * Turns a file name given by the server into a path in the cache folder and keeps track of the
 * version stored there. Paths are built from the name without quotes, while settings use
 * originalName as it came, quotes included. A refused name becomes an empty path, which the lookup
 * and the save both check. Saving the bytes does not record the version; that is a separate call.
 */
#include "app/net/NetworkFileModel.hpp"

#include "engine/base/DurableFile.hpp"
#include "engine/settings/StoredSettings.hpp"

#include <algorithm>
#include <filesystem>

namespace app {

std::string NetworkFileModel::Name() const {
    std::string name = originalName;
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    return name;
}

bool NetworkFileModel::IsPlainFileName(std::string_view name) {
    // The length 3 is needed: without it the view would end at the NUL and that character would
    // not be looked for.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string NetworkFileModel::BuildPathToCacheFile(bool skipPath) const {
    const std::string name = Name();
    if (!IsPlainFileName(name)) {
        return {};
    }
    return (skipPath ? FILES_SUB_DIRECTORY : FILES_DIRECTORY) + "/" + name;
}

bool NetworkFileModel::IsFileExistsInCache() const {
    const std::string file = BuildPathToCacheFile(false);
    std::error_code ec;
    // Passing ec makes a file system error count as "not there" instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

void NetworkFileModel::SaveFileVersion(engine::StoredSettings& settings) const {
    settings.SetString(originalName, version);
}

bool NetworkFileModel::IsOutOfDateVersion(const engine::StoredSettings& settings) const {
    // A file never recorded reads as "", so any non-empty version counts as out of date.
    return version != settings.GetString(originalName, "");
}

engine::Status NetworkFileModel::SaveToCache(std::span<const uint8_t> bytes) const {
    const std::string file = BuildPathToCacheFile(false);
    if (file.empty()) {
        return engine::Error{"the file name \"" + Name() + "\" may not be cached"};
    }
    std::error_code ec;
    std::filesystem::create_directories(FILES_DIRECTORY, ec);
    return engine::WriteFileDurably(file, bytes);
}

} // namespace app
