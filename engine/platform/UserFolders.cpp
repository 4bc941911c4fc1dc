/*
 * Works out where the user's data, configuration, state and pictures live from environment
 * variables, with fallbacks under the home folder. The pictures folder has one more source, the
 * session's user-dirs.dirs file, which is parsed here. UserFolders either takes such paths as
 * given or lays out its own set under a new temporary folder. In that case it remembers the folder
 * in owned_, and the destructor deletes it with all it holds.
 */
#include "engine/platform/UserFolders.hpp"

#include "engine/base/OutsideFile.hpp"
#include "engine/base/PlatformLog.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path HomeFolder() {
    // An empty HOME counts as unset. The password database comes next, and the temporary folder
    // last, so callers get a path to build on even for an account without a home.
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

// The value of `name` in user-dirs.dirs: "$HOME/relative" or "/absolute", shell-escaped; no other
// form is valid and nothing in it is expanded but the leading $HOME.
std::filesystem::path UserDirsEntry(const std::filesystem::path& file, std::string_view name) {
    // NOTE: a small text file the user's session writes; anything larger or not regular is not it.
    auto text = engine::ReadOutsideFile(file, FileKinds::Small);
    // A file that can't be read gives an empty path, which UserPicturesFolder takes as "no entry".
    if (!text) {
        return {};
    }
    std::istringstream in(text.Value());
    std::string line;
    std::filesystem::path found;
    // The loop doesn't stop at a match, so the last valid entry for the name wins.
    while (std::getline(in, line)) {
        std::string_view l = line;
        // On a blank line find_first_not_of returns npos, and min turns that into the line's
        // length, as removing more than that is undefined.
        l.remove_prefix(std::min(l.find_first_not_of(" \t"), l.size()));
        if (!l.starts_with(name) || l.substr(name.size()).find("=\"") != 0 || !l.ends_with('"')) {
            continue;
        }
        // Skips the name and =", and leaves off the closing quote: XDG_PICTURES_DIR="$HOME/Pics"
        // has 29 characters and a name of 16, so 29 - 16 - 3 = 10 remain, $HOME/Pics.
        std::string_view quoted = l.substr(name.size() + 2, l.size() - name.size() - 3);
        std::string value;
        for (size_t i = 0; i < quoted.size(); ++i) {
            // A backslash is dropped and the character after it kept as it is; one at the very end
            // stands for itself.
            if (quoted[i] == '\\' && i + 1 < quoted.size()) {
                ++i;
            }
            value += quoted[i];
        }
        // Tests the text before unescaping, so an escaped \$HOME is not taken for the home folder.
        if (quoted.starts_with("$HOME/") || quoted == "$HOME") {
            found = HomeFolder() / value.substr(std::min<size_t>(6, value.size()));
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    return found;
}

} // namespace

UserFolders::UserFolders(World&) : UserFolders(TemporaryTag{}) {}

UserFolders::UserFolders(TemporaryTag) {
    // mkdtemp replaces the six X's in place, so this has to be a writable string; afterwards it
    // holds the real folder name.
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
    pictures_ = std::filesystem::path(pattern) / "pictures";
    recentFiles_ = std::filesystem::path(pattern) / "recently-used.xbel";
    state_ = std::filesystem::path(pattern) / "state";
}

UserFolders::UserFolders(std::filesystem::path data, std::filesystem::path config,
                         std::filesystem::path pictures, std::filesystem::path recentFiles)
    : data_(std::move(data)), config_(std::move(config)), pictures_(std::move(pictures)),
      recentFiles_(std::move(recentFiles)) {
    if (pictures_.empty()) {
        pictures_ = data_ / "Pictures";
    }
    if (recentFiles_.empty()) {
        recentFiles_ = data_ / "recently-used.xbel";
    }
    state_ = data_ / "state";
}

UserFolders::~UserFolders() {
    if (!owned_.empty()) {
        // With an error code a failed removal is passed over; the throwing overload would end the
        // program from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(owned_, ec);
    }
}

std::unique_ptr<UserFolders> UserFolders::Desktop() {
    auto folders = std::make_unique<UserFolders>(
        UserDataFolder() / "picturebook", UserConfigFolder() / "picturebook", UserPicturesFolder(),
        UserDataFolder() / "recently-used.xbel");
    // Replaces the data/"state" default the constructor has just set.
    folders->SetState(UserStateFolder() / "picturebook");
    return folders;
}

std::unique_ptr<UserFolders> UserFolders::Temporary() {
    // The tagged constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<UserFolders>(new UserFolders(TemporaryTag{}));
}

std::filesystem::path UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserStateFolder() {
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserPicturesFolder() {
    // A relative or empty value is passed over and the file is asked instead.
    if (const char* value = std::getenv("XDG_PICTURES_DIR"); value && value[0] == '/') {
        return value;
    }
    std::filesystem::path fromFile =
        UserDirsEntry(UserConfigFolder() / "user-dirs.dirs", "XDG_PICTURES_DIR");
    return fromFile.empty() ? HomeFolder() / "Pictures" : fromFile;
}

} // namespace engine
