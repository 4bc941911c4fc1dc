#include "engine/platform/Application.hpp"

#include "engine/platform/UserFolders.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

[[maybe_unused]] const int testMode = setenv("PB_TEST", "1", 0);

TEST(ApplicationTest, VersionBuildKindAndQuit) {
    pbtest::HeadlessWorld headless;
    auto &app = headless.world.GetService<engine::Application>();
    EXPECT_EQ(app.Version(), PB_VERSION);
    EXPECT_TRUE(app.IsDevelopmentBuild()); // dev and asan presets
    EXPECT_FALSE(app.QuitRequested());
    app.Quit();
    EXPECT_TRUE(app.QuitRequested());
}

TEST(ApplicationTest, TestsGetAFreshDataFolderThatGoesWithTheWorld) {
    std::filesystem::path first, second;
    {
        engine::Application a, b;
        first = a.PersistentDataPath();
        second = b.PersistentDataPath();
        EXPECT_NE(first, second);
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_EQ(a.PersistentDataPath(), first.string()); // stable for the run
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    engine::Application c;
    c.SetPersistentDataPath("/some/where");
    EXPECT_EQ(c.PersistentDataPath(), "/some/where");
}

// Sets an environment variable for one scope, putting the old value back after.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        old_ = old ? old : "";
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char *name_;
    std::string old_;
    bool had_;
};

TEST(ApplicationTest, UserFoldersFollowXdgVariables) {
    struct Case {
        const char *xdg;
        std::filesystem::path data, config;
    };
    ScopedEnv home("HOME", "/home/u");
    for (const Case &c : {Case{"/x", "/x", "/x"},
                          Case{"relative/ignored", "/home/u/.local/share", "/home/u/.config"},
                          Case{"", "/home/u/.local/share", "/home/u/.config"},
                          Case{nullptr, "/home/u/.local/share", "/home/u/.config"}}) {
        ScopedEnv data("XDG_DATA_HOME", c.xdg), config("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(engine::UserDataFolder(), c.data) << (c.xdg ? c.xdg : "unset");
        EXPECT_EQ(engine::UserConfigFolder(), c.config) << (c.xdg ? c.xdg : "unset");
    }
}

} // namespace
