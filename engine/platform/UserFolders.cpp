#include "engine/platform/UserFolders.hpp"

#include "engine/base/PlatformLog.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value) {
        std::filesystem::path p = value;
        // NOTE: the base directory rules say relative values are invalid and to be ignored.
        if (p.is_absolute()) {
            return p;
        }
    }
    return HomeFolder() / fallback;
}

} // namespace

UserFolders::UserFolders(World&) : UserFolders(TemporaryTag{}) {}

UserFolders::UserFolders(TemporaryTag) {
    std::string pattern = (std::filesystem::temp_directory_path() / "picturebook-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        owned_ = pattern;
    } else {
        // NOTE: still never the user's folders; nothing is removed since nothing was made.
        PlatformLog::Error("user folders: cannot create a temporary folder");
        pattern =
            (std::filesystem::temp_directory_path() / ("picturebook-" + std::to_string(getpid())))
                .string();
    }
    data_ = std::filesystem::path(pattern) / "data";
    config_ = std::filesystem::path(pattern) / "config";
}

UserFolders::UserFolders(std::filesystem::path data, std::filesystem::path config)
    : data_(std::move(data)), config_(std::move(config)) {}

UserFolders::~UserFolders() {
    if (!owned_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(owned_, ec);
    }
}

std::unique_ptr<UserFolders> UserFolders::Desktop() {
    return std::make_unique<UserFolders>(UserDataFolder() / "picturebook",
                                         UserConfigFolder() / "picturebook");
}

std::unique_ptr<UserFolders> UserFolders::Temporary() {
    return std::unique_ptr<UserFolders>(new UserFolders(TemporaryTag{}));
}

std::filesystem::path UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

} // namespace engine
