#pragma once
// Plugin libraries: modules loaded with dlopen on first use instead of being linked, so programs
// that never need them do not load them (nor the libraries they pull in).
#include <filesystem>
#include <string>

namespace engine {

// The plugin's file: `built` (where the build put it) when that file exists, else its bare
// `name`, which is searched on the program's library path, where an installed copy sits.
std::filesystem::path PluginFile(const char* built, const char* name);

// The entry point `entry` of `library`, loaded now if it is not yet; null with the reason in
// `why`. NOTE: a plugin is never closed: dlopen counts repeated opens of one file as one
// library, and what it made may outlive any one caller.
void* PluginEntry(const std::filesystem::path& library, const char* entry, std::string& why);

} // namespace engine
