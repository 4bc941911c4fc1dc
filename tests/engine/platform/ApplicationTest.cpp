/*
 * Checks what a world's Application service reports, and which folders a program reads and writes.
 * The folder tests steer the lookup through HOME and the XDG variables, which belong to the whole
 * process, so ScopedEnv changes them only for a scope and its destructor puts them back. The last
 * test gives a world nothing and follows its data folder from first use until after the world is
 * gone.
 */
#include "engine/platform/Application.hpp"

#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ApplicationTest, VersionBuildKindAndQuit) {
    pbtest::HeadlessWorld headless;
    auto& app = headless.world.GetService<engine::Application>();
    EXPECT_EQ(app.Version(), PB_VERSION);
    EXPECT_TRUE(app.IsDevelopmentBuild()); // dev and asan presets
    EXPECT_FALSE(app.QuitRequested());
    app.Quit();
    EXPECT_TRUE(app.QuitRequested());
}

TEST(ApplicationTest, PersistentDataPathIsTheWorldsDataFolder) {
    pbtest::HeadlessWorld headless;
    headless.world.SetService(
        std::make_unique<engine::UserFolders>("/some/where/data", "/some/where/config"));
    EXPECT_EQ(headless.world.GetService<engine::Application>().PersistentDataPath(),
              "/some/where/data");
}

// Sets an environment variable for one scope, putting the old value back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Unset and set-to-empty are different states that both leave old_ empty, so had_ tells
        // the destructor which one to restore. The old value is copied because setenv may
        // invalidate the pointer getenv returned.
        had_ = old != nullptr;
        old_ = old ? old : "";
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_;
};

TEST(ApplicationTest, UserFoldersFollowXdgVariables) {
    struct Case {
        const char* xdg;
        std::filesystem::path data, config;
    };
    ScopedEnv home("HOME", "/home/u");
    // Only an absolute path counts. A relative, empty or unset variable falls back to HOME, so
    // "relative/ignored" gives /home/u/.local/share for data and /home/u/.config for
    // configuration.
    for (const Case& c : {Case{"/x", "/x", "/x"},
                          Case{"relative/ignored", "/home/u/.local/share", "/home/u/.config"},
                          Case{"", "/home/u/.local/share", "/home/u/.config"},
                          Case{nullptr, "/home/u/.local/share", "/home/u/.config"}}) {
        ScopedEnv data("XDG_DATA_HOME", c.xdg), config("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(engine::UserDataFolder(), c.data) << (c.xdg ? c.xdg : "unset");
        EXPECT_EQ(engine::UserConfigFolder(), c.config) << (c.xdg ? c.xdg : "unset");
        auto desktop = engine::UserFolders::Desktop();
        EXPECT_EQ(desktop->Data(), c.data / "picturebook");
        EXPECT_EQ(desktop->ConfigFile(), c.config / "picturebook" / "config.json");
    }
}

// Whatever the user has, a world nobody gave folders or a configuration reads none of it and
// writes only into temporary folders that go with it.
TEST(ApplicationTest, AWorldGivenNothingLeavesTheUsersFoldersAlone) {
    pbtest::TempFolder home;
    std::filesystem::create_directories(home / ".config/picturebook");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // world could read it.
    std::ofstream(home / ".config/picturebook/config.json") << R"({"web": {"site": "mine"}})";
    ScopedEnv homeVariable("HOME", home.Path().c_str());
    ScopedEnv data("XDG_DATA_HOME", nullptr), config("XDG_CONFIG_HOME", nullptr);

    std::filesystem::path written, other;
    {
        // The inner scope destroys the world before the checks below, which expect its folder to
        // be gone even with a file left in it.
        engine::World world;
        EXPECT_FALSE(world.GetService<engine::Config>().Has("web.site"));
        written =
            std::filesystem::path(world.GetService<engine::Application>().PersistentDataPath());
        EXPECT_FALSE(written.string().starts_with(home.Path().string())) << written;
        other = engine::UserFolders::Temporary()->Data();
        EXPECT_NE(other, written);
        std::filesystem::create_directories(written);
        std::ofstream(written / "settings.db") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(other.parent_path()));
    // With XDG_DATA_HOME unset, the desktop data folder would lie under .local, so its absence
    // shows nothing was created there.
    EXPECT_FALSE(std::filesystem::exists(home / ".local"));
}

} // namespace
