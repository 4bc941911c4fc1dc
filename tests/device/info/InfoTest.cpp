/*
 * Checks the device record: how a model name is cleaned from a firmware text file, and how the
 * touch flag and version follow the world's services. ReadModel is tried directly on files written
 * here, while the rest goes through a headless world.
 */
#include "device/info/Info.hpp"

#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(InfoTest, ModelNameFromTheFirmwareFile) {
    struct Case {
        const char* content; // null: no file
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
    for (const Case& c : cases) {
        std::filesystem::path file = dir / "product_name";
        // The same name serves every case, so the previous file must go, or the null case would
        // read it.
        std::filesystem::remove(file);
        if (c.content) {
            std::ofstream(file) << c.content;
        }
        EXPECT_EQ(device::Info::ReadModel(file), c.expected) << (c.content ? c.content : "none");
    }
    // Long names are cut: 300 letters in, 64 out.
    std::ofstream(dir / "long") << std::string(300, 'M');
    EXPECT_EQ(device::Info::ReadModel(dir / "long"), std::string(64, 'M'));
}

TEST(InfoTest, TouchFlagAndVersion) {
    pbtest::HeadlessWorld headless;
    auto& info = headless.world.GetService<device::Info>();
    EXPECT_FALSE(info.DeviceModel().empty());
    EXPECT_FALSE(info.IsTouchDevice());
    info.SetTouchScreenSeen();
    EXPECT_TRUE(info.IsTouchDevice());

    EXPECT_EQ(info.ApplicationVersion(), PB_VERSION);
    headless.world.GetService<engine::Application>().SetVersion("");
    EXPECT_EQ(info.ApplicationVersion(), "");
}

// The record learns of the first touch whether it existed before the touch or is made after it.
TEST(InfoTest, BecomesATouchDeviceAtTheInputsFirstTouch) {
    for (bool madeFirst : {true, false}) {
        pbtest::HeadlessWorld headless;
        auto& input = headless.world.GetService<engine::Input>();
        if (madeFirst) {
            EXPECT_FALSE(headless.world.GetService<device::Info>().IsTouchDevice());
        }
        // In the second round no record exists yet; it is first made after this touch was
        // processed.
        input.InjectTouch(0, engine::TouchPhase::Began, {5, 5});
        headless.Step();
        EXPECT_TRUE(headless.world.GetService<device::Info>().IsTouchDevice()) << madeFirst;
    }
}

} // namespace
