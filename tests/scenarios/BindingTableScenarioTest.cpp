// The whole application's binding table against the classes it links.
#include "app/core/BindingTable.hpp"
#include "app/core/CommandBinder.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/MainScene.hpp"
#include "app/core/MediationBinder.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

// A name that resolves to no class is a typo unless it is listed as still to be written; a listed
// class that has landed must leave the list.
TEST(BindingTableScenario, EveryNameResolvesOrIsStillToBeWritten) {
    pbtest::HeadlessWorld headless;
    app::BuildMainScene(headless.world);
    headless.Step();
    EXPECT_EQ(headless.log.Count("binding table: no "), 0);
    auto resolves = [](std::string_view name) {
        return app::CommandRegistry::Find(name) || app::MediationRegistry::Find(name) ||
               app::InjectionRegistry::Find(name);
    };
    for (const app::CommandRow& row : app::CommandRows()) {
        for (std::string_view name : row.commands) {
            EXPECT_FALSE(resolves(name) && app::NotBuiltYet(name)) << name << " has landed";
        }
    }
    for (const app::MediationRow& row : app::MediationRows()) {
        EXPECT_FALSE(resolves(row.view) && app::NotBuiltYet(row.view)) << row.view;
    }
    for (const app::InjectionRow& row : app::InjectionRows()) {
        EXPECT_FALSE(resolves(row.implementation) && app::NotBuiltYet(row.implementation))
            << row.implementation;
    }
    EXPECT_FALSE(app::NotBuiltYet("UICanvasSettingsShowComand"));
}

} // namespace
