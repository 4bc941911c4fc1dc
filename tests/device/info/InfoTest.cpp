#include "device/info/Info.hpp"

#include "engine/platform/Application.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(InfoTest, ModelNameFromTheFirmwareFile) {
    struct Case {
        const char *content; // null: no file
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "Desktop"},
        {"", "Desktop"},
        {"ThinkStation P3\n", "ThinkStation P3"},
        {"   Spaced Out  \n", "Spaced Out"},
        {"To Be Filled By O.E.M.\n", "Desktop"},
        {"Evil\x1b[31m\r\nName", "Evil[31mName"},
        {"\n\t\n", "Desktop"},
    };
    pbtest::TempFolder dir;
    for (const Case &c : cases) {
        std::filesystem::path file = dir / "product_name";
        std::filesystem::remove(file);
        if (c.content) {
            std::ofstream(file) << c.content;
        }
        EXPECT_EQ(device::Info::ReadModel(file), c.expected) << (c.content ? c.content : "none");
    }
    std::ofstream(dir / "long") << std::string(300, 'M');
    EXPECT_EQ(device::Info::ReadModel(dir / "long"), std::string(64, 'M'));
}

TEST(InfoTest, TouchFlagAndVersion) {
    pbtest::HeadlessWorld headless;
    auto &info = headless.world.GetService<device::Info>();
    EXPECT_FALSE(info.DeviceModel().empty());
    EXPECT_FALSE(info.IsTouchDevice());
    info.SetTouchScreenSeen();
    EXPECT_TRUE(info.IsTouchDevice());

    EXPECT_EQ(info.ApplicationVersion(), PB_VERSION);
    headless.world.GetService<engine::Application>().SetVersion("");
    EXPECT_EQ(info.ApplicationVersion(), "");
}

} // namespace
