#include "engine/platform/Application.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/platform/UserFolders.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#ifndef PB_VERSION
#define PB_VERSION "0.0.0"
#endif

namespace engine {

Application::Application() : version_(PB_VERSION) {
#if defined(PB_RELEASE)
    developmentBuild_ = false;
#endif
}

Application::Application(World &) : Application() {}

Application::~Application() {
    if (!testFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(testFolder_, ec);
    }
}

const std::string &Application::PersistentDataPath() const {
    if (!dataPath_.empty()) {
        return dataPath_;
    }
    if (!RunningTests()) {
        dataPath_ = (UserDataFolder() / "picturebook").string();
        return dataPath_;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "picturebook-test-XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr) {
        testFolder_ = pattern;
        dataPath_ = pattern;
    } else {
        PlatformLog::Error("application: cannot create a temporary data folder");
        dataPath_ = (std::filesystem::temp_directory_path() / "picturebook-test").string();
    }
    return dataPath_;
}

} // namespace engine
