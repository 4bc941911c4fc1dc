#include "engine/platform/UserFolders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {
namespace {

std::filesystem::path HomeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path XdgFolder(const char *variable, const char *fallback) {
    if (const char *value = std::getenv(variable); value && *value) {
        std::filesystem::path p = value;
        // NOTE: the base directory rules say relative values are invalid and to be ignored.
        if (p.is_absolute()) {
            return p;
        }
    }
    return HomeFolder() / fallback;
}

} // namespace

std::filesystem::path UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

bool RunningTests() {
    return std::getenv("PB_TEST") != nullptr;
}

} // namespace engine
