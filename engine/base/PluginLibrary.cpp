/*
 * Chooses the file a plugin is loaded from and looks up one symbol in it, passing on the loader's
 * message on failure.
 */
#include "engine/base/PluginLibrary.hpp"

#include <dlfcn.h>

namespace engine {

std::filesystem::path PluginFile(const char* built, const char* name) {
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined falls through to the bare name
    // instead of throwing.
    if (built && std::filesystem::is_regular_file(built, ec)) {
        return built;
    }
    return name;
}

void* PluginEntry(const std::filesystem::path& library, const char* entry, std::string& why) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, because dlerror clears its message when called.
        const char* e = dlerror();
        why = e ? e : "cannot load " + library.string();
        return nullptr;
    }
    void* found = dlsym(handle, entry);
    if (!found) {
        const char* e = dlerror();
        why = e ? e : std::string("no entry point ") + entry;
    }
    return found;
}

} // namespace engine
