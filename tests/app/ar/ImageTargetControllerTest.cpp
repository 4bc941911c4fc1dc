/*
 * Drives one app::ImageTargetController through found and lost notifications while a listener
 * changes the subscriptions or raises more notifications from inside its own call. Each listener
 * appends its tag to one log, so the log's text is the call order under test. Every case gets a
 * new world and two found notifications: the first with the interference, the second to show what
 * it left behind.
 */
#include "app/ar/ImageTargetController.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Listener : engine::Component {};

// Listeners in this order: F1 and F2 on found, L1 on lost. F1 acts once, inside the first found
// notification; each case says who runs in it and in the next found notification.
TEST(ImageTargetController, NotificationsRaisedInsideAListenerReachEveryListener) {
    struct Case {
        const char* name;
        std::function<void(app::ImageTargetController&, engine::Connection& f1,
                           engine::Connection& l1)>
            act;
        std::string first, second;
        bool trackedAfter;
    };
    const std::vector<Case> cases = {
        {"nothing", [](auto&, auto&, auto&) {}, "F1 F2 ", "F1 F2 ", true},
        {"F1 removes itself and raises lost",
         [](app::ImageTargetController& page, engine::Connection& f1, engine::Connection&) {
             // Only F1's own later calls stop: the nested lost runs L1 at once, the first
             // notification still goes on to F2, and the second one starts at F2.
             f1.Disconnect();
             page.NotifyLost();
         },
         "F1 L1 F2 ", "F2 ", false},
        {"F1 removes L1 and raises lost",
         [](app::ImageTargetController& page, engine::Connection&, engine::Connection& l1) {
             l1.Disconnect();
             page.NotifyLost();
         },
         "F1 F2 ", "F1 F2 ", false},
        {"F1 raises lost, then found again",
         [](app::ImageTargetController& page, engine::Connection&, engine::Connection&) {
             // F1 logs, lost adds L1, the nested found runs F1 and F2 in full, and only then does
             // the outer one reach its F2, giving "F1 L1 F1 F2 F2 ".
             page.NotifyLost();
             page.NotifyFound();
         },
         "F1 L1 F1 F2 F2 ", "F1 F2 ", true},
    };
    for (const Case& c : cases) {
        pbtest::HeadlessWorld headless;
        auto* page =
            headless.world.CreateObject("marker001")->AddComponent<app::ImageTargetController>();
        auto* other = headless.world.CreateObject("Listener")->AddComponent<Listener>();
        std::string log;
        bool acted = false;
        engine::Connection f1, l1;
        f1 = page->onFound.Connect([&] {
            log += "F1 ";
            if (!acted) {
                // Set before acting, since the act may raise found again and re-enter F1; the
                // other way round the last case would never stop recursing.
                acted = true;
                c.act(*page, f1, l1);
            }
        });
        page->onFound.ConnectOwned(*other, [&] { log += "F2 "; });
        l1 = page->onLost.Connect([&] { log += "L1 "; });

        page->NotifyFound();
        EXPECT_EQ(log, c.first) << c.name;
        EXPECT_EQ(page->IsTracked(), c.trackedAfter) << c.name;
        log.clear();
        page->NotifyFound();
        EXPECT_EQ(log, c.second) << c.name;
    }
}

} // namespace
