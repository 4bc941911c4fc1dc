/*
 * Checks an event that calls its listeners in the order they were added, with a focus on what
 * happens when the list changes during a call. Listeners append letters to a string or add to a
 * counter, so the result shows who ran and in which order. The other tests cover listeners tied to
 * a destroyed component and the absence of allocations while invoking.
 */
#include "engine/ui/UIEvent.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::ListenerId;
using engine::UIEvent;

// Three listeners A, B, C; A changes the list during the call. Each case says who runs on the
// call where the change happens and on the call after.
TEST(UIEvent, ChangesDuringACallTakeEffectAsAWalkOverASnapshot) {
    struct Case {
        const char* name;
        // Gets the event, the ids of A, B and C, and the log that added listeners write to.
        std::function<void(UIEvent<int>&, std::vector<ListenerId>&, std::string&)> change;
        // The two directions differ: a listener removed before its turn is skipped at once, as
        // "AB" shows for C, while one added during the call waits for the next, so D appears only
        // in "ABCD".
        std::string first, second;
    };
    std::vector<Case> cases = {
        {"nothing", [](auto&, auto&, auto&) {}, "ABC", "ABC"},
        {"removes itself", [](auto& e, auto& ids, auto&) { e.RemoveListener(ids[0]); }, "ABC",
         "BC"},
        {"removes a later one", [](auto& e, auto& ids, auto&) { e.RemoveListener(ids[2]); }, "AB",
         "AB"},
        {"adds one", [](auto& e, auto&, auto& log) { e.AddListener([&log](int) { log += "D"; }); },
         "ABC", "ABCD"},
        {"replaces all",
         [](auto& e, auto&, auto& log) {
             // A drops its own listener while it is still running. B and C are no longer reached,
             // and R has to wait for the second call.
             e.RemoveAllListeners();
             e.AddListener([&log](int) { log += "R"; });
         },
         "A", "R"},
    };
    for (const Case& c : cases) {
        UIEvent<int> event;
        std::vector<ListenerId> ids;
        std::string log;
        // Limits the change to the first call, so that the second shows the list as the first one
        // left it.
        bool changed = false;
        // The lambda holds ids by reference, so by the time A runs it finds all three ids there,
        // although only the later lines add B and C.
        ids.push_back(event.AddListener([&](int) {
            log += "A";
            if (!changed) {
                changed = true;
                c.change(event, ids, log);
            }
        }));
        ids.push_back(event.AddListener([&](int) { log += "B"; }));
        ids.push_back(event.AddListener([&](int) { log += "C"; }));
        event.Invoke(1);
        EXPECT_EQ(log, c.first) << c.name;
        log.clear();
        event.Invoke(2);
        EXPECT_EQ(log, c.second) << c.name;
    }
}

TEST(UIEvent, ListenersOfAGoneOwnerAreSkipped) {
    pbtest::HeadlessWorld headless;
    engine::SceneObject* o = headless.world.CreateObject("View");
    struct View : engine::Component {};
    View* view = o->AddComponent<View>();
    UIEvent<> event;
    int calls = 0;
    // Passing the view ties the listener to that component's life.
    event.AddListener(*view, [&] { ++calls; });
    event.Invoke();
    headless.world.DestroyImmediate(o);
    event.Invoke();
    EXPECT_EQ(calls, 1);
    // The listener of the destroyed view is passed over but stays in the list until it is removed.
    EXPECT_EQ(event.ListenerCount(), 1);
    event.RemoveAllListeners();
    EXPECT_EQ(event.ListenerCount(), 0);
}

TEST(UIEvent, InvokingAllocatesNothing) {
    UIEvent<int> event;
    int sum = 0;
    // Added before the counting starts, since adding a listener may allocate.
    for (int i = 0; i < 4; ++i) {
        event.AddListener([&sum](int v) { sum += v; });
    }
    long allocations = 0;
    {
        pbtest::ThreadAllocations count;
        for (int i = 0; i < 100; ++i) {
            event.Invoke(1);
        }
        // Read inside the block and checked outside, so that the test macros' own allocations are
        // not counted.
        allocations = count.Count();
    }
    // 4 listeners times 100 calls with the value 1: proof that the calls counted above really
    // reached them.
    EXPECT_EQ(sum, 400);
    EXPECT_EQ(allocations, 0);
}

} // namespace
