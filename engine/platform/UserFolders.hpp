#pragma once
// The user's per-application folders on the desktop, after the XDG base directory rules.
#include <filesystem>

namespace engine {

// XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path UserDataFolder();
// XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path UserConfigFolder();
// Tests run with PB_TEST set; they must not read or write the user's own folders.
bool RunningTests();

} // namespace engine
