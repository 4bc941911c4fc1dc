#include "device/permissions/Permissions.hpp"

#include "engine/platform/Config.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

constexpr const char* Camera = "android.permission.CAMERA";
constexpr const char* Write = "android.permission.WRITE_EXTERNAL_STORAGE";

TEST(PermissionsTest, GrantedByDefaultAndRequestsRecorded) {
    device::Permissions p;
    EXPECT_TRUE(p.IsGranted(Camera));
    EXPECT_TRUE(p.Request(Camera));
    EXPECT_TRUE(p.Request(Write));
    EXPECT_EQ(p.Requests(), (std::vector<std::string>{Camera, Write}));
}

// What each request answers, after a denial set up before the first one.
TEST(PermissionsTest, DenialsThenGrant) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*deny)(device::Permissions&);
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"none", [](device::Permissions&) {}, {true, true}},
        {"next two",
         [](device::Permissions& p) { p.DenyNext(Camera, 2); },
         {false, false, true, true}},
        {"next zero", [](device::Permissions& p) { p.DenyNext(Camera, 0); }, {true}},
        {"for good",
         [](device::Permissions& p) { p.SetDenied(Camera, true); },
         {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device::Permissions p;
        c.deny(p);
        for (bool answer : c.answers) {
            EXPECT_EQ(p.Request(Camera), answer);
            // After the second of two denials this is still false, although none are left; the
            // grant shows with the next request.
            EXPECT_EQ(p.IsGranted(Camera), answer);
        }
        EXPECT_TRUE(p.IsGranted(Write)); // others are untouched
    }
}

TEST(PermissionsTest, UndoingADenialGrants) {
    device::Permissions p;
    p.SetDenied(Write, true);
    EXPECT_FALSE(p.IsGranted(Write));
    p.SetDenied(Write, false);
    EXPECT_TRUE(p.IsGranted(Write));
}

TEST(PermissionsTest, DeniedByConfiguration) {
    pbtest::HeadlessWorld headless;
    // Set before the service is first fetched. The spaces around the names and the comma must not
    // become part of a name.
    ASSERT_TRUE(headless.world.GetService<engine::Config>().Set(
        std::string(device::Permissions::DeniedSetting) + "= " + Camera + " ," + Write));
    auto& p = headless.world.GetService<device::Permissions>();
    EXPECT_FALSE(p.Request(Camera));
    EXPECT_FALSE(p.Request(Write));
    EXPECT_TRUE(p.Request("android.permission.READ_EXTERNAL_STORAGE"));
}

} // namespace
