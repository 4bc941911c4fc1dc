#pragma once
// Facts about this run of the application: where it keeps its data, its version, whether this
// is a development build, and the quit request the main loop reads.
// A world service: world.GetService<engine::Application>().
#include "engine/scene/World.hpp"

#include <string>

namespace engine {

class Application : public Service {
  public:
    explicit Application(World& world);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The data folder of the world's UserFolders (created by whoever writes there).
    std::string PersistentDataPath() const;

    // The build's version text (PB_VERSION).
    const std::string& Version() const { return version_; }
    void SetVersion(std::string version) { version_ = std::move(version); }

    // True unless built with PB_RELEASE: the dev and asan presets are development builds.
    bool IsDevelopmentBuild() const { return developmentBuild_; }
    void SetDevelopmentBuild(bool on) { developmentBuild_ = on; }

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

  private:
    World& world_;
    std::string version_;
    bool developmentBuild_ = true;
    bool quitRequested_ = false;
};

} // namespace engine
