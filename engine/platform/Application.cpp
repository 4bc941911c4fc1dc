/*
 * Takes version and build kind from compile-time macros, and asks the world for the data folder on
 * every call.
 */
#include "engine/platform/Application.hpp"

#include "engine/platform/UserFolders.hpp"

#ifndef PB_VERSION
#define PB_VERSION "0.0.0"
#endif

namespace engine {

Application::Application(World& world) : world_(world), version_(PB_VERSION) {
#if defined(PB_RELEASE)
    developmentBuild_ = false;
#endif
}

std::string Application::PersistentDataPath() const {
    return world_.GetService<UserFolders>().Data().string();
}

} // namespace engine
