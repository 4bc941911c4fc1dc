#pragma once
// The folders of the user's that the application reads and writes: its data folder (stored
// settings and whatever else it keeps), its configuration folder, the user's pictures folder and
// the desktop's list of recently used files. A world service the program gives its world:
//
//   world.SetService(engine::UserFolders::Desktop());
//
// A world given none gets fresh temporary folders, removed with the service, so tests, tools and
// benchmarks never read or write the user's own.
#include "engine/scene/World.hpp"

#include <filesystem>
#include <memory>

namespace engine {

class UserFolders : public Service {
  public:
    // Temporary folders, as Temporary() makes them.
    explicit UserFolders(World& world);
    // Without the last two, pictures go to data/"Pictures" and the recent files list is
    // data/"recently-used.xbel", so folders given for a test keep everything inside them.
    UserFolders(std::filesystem::path data, std::filesystem::path config,
                std::filesystem::path pictures = {}, std::filesystem::path recentFiles = {});
    ~UserFolders() override;
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    // The desktop's folders for the application: UserDataFolder() and UserConfigFolder(), each
    // followed by "picturebook"; UserPicturesFolder(); UserDataFolder()/"recently-used.xbel".
    static std::unique_ptr<UserFolders> Desktop();
    // "data", "config", "pictures" and "recently-used.xbel" in a fresh folder under the system's
    // temporary folder. Neither is made until someone writes there; the whole folder goes with the
    // service.
    static std::unique_ptr<UserFolders> Temporary();

    // Nothing here creates these folders; whoever writes creates them.
    const std::filesystem::path& Data() const { return data_; }
    const std::filesystem::path& Config() const { return config_; }
    // Config() followed by "config.json".
    std::filesystem::path ConfigFile() const { return config_ / "config.json"; }
    // The user's own pictures folder (not the application's part of it).
    const std::filesystem::path& Pictures() const { return pictures_; }
    // The freedesktop list of recently used files, which file choosers show.
    const std::filesystem::path& RecentFiles() const { return recentFiles_; }
    // Where the log files go: UserStateFolder()/"picturebook" on the desktop, else Data()/"state"
    // unless set, so a data folder given on the command line keeps the logs too.
    const std::filesystem::path& State() const { return state_; }
    void SetState(std::filesystem::path state) { state_ = std::move(state); }

  private:
    struct TemporaryTag {};
    explicit UserFolders(TemporaryTag);

    std::filesystem::path data_;
    std::filesystem::path config_;
    std::filesystem::path pictures_;
    std::filesystem::path recentFiles_;
    std::filesystem::path state_;
    std::filesystem::path owned_; // removed on destruction; empty for the desktop's folders
};

// XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path UserDataFolder();
// XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::filesystem::path UserStateFolder();
// XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path UserConfigFolder();
// The XDG pictures folder: XDG_PICTURES_DIR from the environment, else from user-dirs.dirs in
// UserConfigFolder(), when absolute (or under $HOME), else ~/Pictures.
std::filesystem::path UserPicturesFolder();

} // namespace engine
