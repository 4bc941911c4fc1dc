#include "app/net/NetworkFileModel.hpp"

#include "engine/settings/StoredSettings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace app {
namespace {

engine::Error Failed(const std::string& what) {
    return engine::Error{what + ": " + std::strerror(errno)};
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

std::string NetworkFileModel::Name() const {
    std::string name = originalName;
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    return name;
}

bool NetworkFileModel::IsPlainFileName(std::string_view name) {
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
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

void NetworkFileModel::SaveFileVersion(engine::StoredSettings& settings) const {
    settings.SetString(originalName, version);
}

bool NetworkFileModel::IsOutOfDateVersion(const engine::StoredSettings& settings) const {
    return version != settings.GetString(originalName, "");
}

engine::Status NetworkFileModel::SaveToCache(std::span<const uint8_t> bytes) const {
    const std::string file = BuildPathToCacheFile(false);
    if (file.empty()) {
        return engine::Error{"the file name \"" + Name() + "\" may not be cached"};
    }
    std::error_code ec;
    std::filesystem::create_directories(FILES_DIRECTORY, ec);
    std::string temporary = file + ".part-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return Failed("cannot write into " + FILES_DIRECTORY);
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        engine::Error error = Failed("cannot cache " + Name());
        unlink(temporary.c_str());
        return error;
    }
    return engine::Status::Success();
}

} // namespace app
