/*
 * Exercises signals whose listeners come and go, above all while an emit is running. Listeners are
 * tied to a Connection, which disconnects when dropped, or to an owning component, whose
 * destruction removes them. Most tests append letters to a shared log, so one string shows who was
 * called and in what order. The main test replays one three-listener setup for each kind of change
 * and compares the logs of two successive emits.
 */
#include "engine/base/Signal.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::Signal;

struct View : engine::Component {
    int calls = 0;
    void OnValue(int) { ++calls; }
};

struct Probe {
    // Points to the log of the test, and must be set before the first emit reaches this listener.
    std::string* log = nullptr;
    void OnValue(int) { *log += "C"; }
};

// Three listeners in this order: A, a callable on a scoped connection; B, a callable owned by a
// component; C, a member function on a scoped connection. A makes one change during the first
// emit; `tail`, a value A holds, is read after the change, so a listener freed while it runs
// shows under the address sanitizer.
struct Listeners {
    // The probe keeps the address of a member, so a Listeners object must stay where it was built.
    Listeners() {
        owner = headless.world.CreateObject("View")->AddComponent<View>();
        probe.log = &log;
    }
    pbtest::HeadlessWorld headless;
    // Held by pointer so that a listener can destroy the signal in the middle of an emit.
    std::unique_ptr<Signal<int>> signal = std::make_unique<Signal<int>>();
    View* owner = nullptr;
    Probe probe;
    std::string log;
    bool changed = false;
    // Declared last and so destroyed first: the connections let go while the signal, the probe and
    // the log still exist.
    Connection a, c, extra;
};

TEST(Signal, ChangesDuringAnEmitTakeEffectForTheNextOne) {
    struct Case {
        const char* name;
        std::function<void(Listeners&)> change;
        // What the log holds after the first emit, nested emits included, and after the second.
        std::string first, second;
        int remaining;
    };
    // A listener removed during an emit is not called again, even if its turn was still to come;
    // one added is first heard in the next emit, which may be a nested one. In the row where A
    // connects D and emits again, A logs A, the nested emit adds ABCD, and the outer one goes on
    // with BC: AABCDBC.
    const std::vector<Case> cases = {
        {"nothing", [](Listeners&) {}, "ABC", "ABC", 3},
        {"A disconnects itself", [](Listeners& s) { s.a.Disconnect(); }, "ABC", "BC", 2},
        {"A disconnects C before its turn", [](Listeners& s) { s.c.Disconnect(); }, "AB", "AB", 2},
        {"A disconnects C by its pair",
         [](Listeners& s) { s.signal->Disconnect<&Probe::OnValue>(&s.probe); }, "AB", "AB", 2},
        {"A connects D",
         [](Listeners& s) { s.extra = s.signal->Connect([&s](int) { s.log += "D"; }); }, "ABC",
         "ABCD", 4},
        {"A replaces every listener",
         [](Listeners& s) {
             s.signal->DisconnectAll();
             s.extra = s.signal->Connect([&s](int) { s.log += "R"; });
         },
         "A", "R", 1},
        {"B's owner dies", [](Listeners& s) { s.headless.world.DestroyImmediate(s.owner); }, "AC",
         "AC", 2},
        {"B's owner object dies",
         [](Listeners& s) { s.headless.world.DestroyImmediate(&s.owner->Object()); }, "AC", "AC",
         2},
        {"A emits again", [](Listeners& s) { s.signal->Emit(2); }, "AABCBC", "ABC", 3},
        {"A disconnects C, then emits again",
         [](Listeners& s) {
             s.c.Disconnect();
             s.signal->Emit(2);
         },
         "AABB", "AB", 2},
        {"A connects D, then emits again",
         [](Listeners& s) {
             s.extra = s.signal->Connect([&s](int) { s.log += "D"; });
             s.signal->Emit(2);
         },
         "AABCDBC", "ABCD", 4},
        {"B's owner dies, then A emits again",
         [](Listeners& s) {
             s.headless.world.DestroyImmediate(s.owner);
             s.signal->Emit(2);
         },
         "AACC", "AC", 2},
        {"A destroys the signal", [](Listeners& s) { s.signal.reset(); }, "A", "", 0},
    };
    for (const Case& c : cases) {
        Listeners s;
        s.a = s.signal->Connect([&s, &c, tail = std::string()](int) {
            s.log += "A";
            if (!s.changed) {
                // Set before the change runs, because the change may emit and enter A again; set
                // afterwards, it would recurse without end.
                s.changed = true;
                c.change(s);
            }
            s.log += tail;
        });
        // Listeners are called in the order they were connected, so these calls must stay in the
        // order A, B, C.
        s.signal->ConnectOwned(*s.owner, [&s](int) { s.log += "B"; });
        s.c = s.signal->Connect<&Probe::OnValue>(&s.probe);

        s.signal->Emit(1);
        EXPECT_EQ(s.log, c.first) << c.name;
        s.log.clear();
        // One case destroys the signal, and then nothing may be logged a second time.
        if (s.signal) {
            s.signal->Emit(1);
            EXPECT_EQ(s.signal->ListenerCount(), c.remaining) << c.name;
        }
        EXPECT_EQ(s.log, c.second) << c.name;
        // A still holds its place exactly when the second emit called it, so the expected log also
        // tells what its connection must report.
        EXPECT_EQ(s.a.Connected(), c.second.find('A') != std::string::npos) << c.name;
    }
}

TEST(Signal, AnOwnedListenerGoesWithItsOwner) {
    pbtest::HeadlessWorld headless;
    View* view = headless.world.CreateObject("View")->AddComponent<View>();
    View* other = headless.world.CreateObject("Other")->AddComponent<View>();
    Signal<int> signal;
    int calls = 0;
    // Two listeners belong to view and one to other, so destroying view's object leaves one.
    signal.ConnectOwned(*view, [&](int) { ++calls; });
    signal.ConnectOwned<&View::OnValue>(view);
    signal.ConnectOwned<&View::OnValue>(other);
    signal.Emit(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view->calls, 1);
    headless.world.DestroyImmediate(&view->Object());
    // Gone before any emit: no longer counted, and never called.
    EXPECT_EQ(signal.ListenerCount(), 1);
    EXPECT_FALSE(signal.IsConnected<&View::OnValue>(view));
    EXPECT_TRUE(signal.IsConnected<&View::OnValue>(other));
    signal.Emit(1);
    EXPECT_EQ(calls, 1);
    // Once from each emit: the other owner's listener is untouched.
    EXPECT_EQ(other->calls, 2);
}

TEST(Signal, ConnectionsMoveAndOutliveTheirSignal) {
    std::string log;
    auto signal = std::make_unique<Signal<>>();
    Connection first = signal->Connect([&] { log += "1"; });
    Connection moved = std::move(first);
    EXPECT_FALSE(first.Connected());
    first.Disconnect(); // moved from: holds nothing, disconnects nothing
    signal->Emit();
    EXPECT_EQ(log, "1");

    Connection second = signal->Connect([&] { log += "2"; });
    // Had the first listener stayed connected, the log would read 112.
    moved = std::move(second); // drops what it held
    signal->Emit();
    EXPECT_EQ(log, "12");
    EXPECT_EQ(signal->ListenerCount(), 1);

    signal->DisconnectAll();
    // Clearing the signal also shows in connections that are still held.
    EXPECT_FALSE(moved.Connected());
    Connection third = signal->Connect([&] { log += "3"; });
    signal.reset();
    EXPECT_FALSE(third.Connected());
    third.Disconnect(); // after the signal's end: nothing to do
    EXPECT_EQ(log, "12");
}

TEST(Signal, MemberListenersCompareAsInstanceAndMethod) {
    std::string log1, log2;
    Probe one{&log1}, two{&log2};
    Signal<int> signal;
    Connection c1 = signal.Connect<&Probe::OnValue>(&one);
    Connection c2 = signal.Connect<&Probe::OnValue>(&two);
    EXPECT_TRUE(signal.IsConnected<&Probe::OnValue>(&one));
    // Removing by instance and method ends the connection made for that pair, and leaves the same
    // method on another instance alone.
    signal.Disconnect<&Probe::OnValue>(&one);
    EXPECT_FALSE(signal.IsConnected<&Probe::OnValue>(&one));
    EXPECT_FALSE(c1.Connected());
    EXPECT_TRUE(c2.Connected());
    signal.Emit(0);
    EXPECT_EQ(log1, "");
    EXPECT_EQ(log2, "C");
}

TEST(Signal, ListenersShareReferenceArguments) {
    Signal<const std::string&, int&> signal;
    const std::string text = "a text longer than any small-string buffer";
    int hits = 0;
    // Keeps the address of the string each listener received; addresses equal to that of text
    // prove it was not copied on the way.
    std::vector<const std::string*> seen;
    auto listener = [&](const std::string& s, int& n) {
        seen.push_back(&s);
        ++n;
    };
    Connection one = signal.Connect(listener);
    // The same callable connected twice is two listeners, so hits reaches 2 also shows that the
    // second one sees the first one's increment.
    Connection two = signal.Connect(listener);
    signal.Emit(text, hits);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(seen, (std::vector<const std::string*>{&text, &text}));
}

} // namespace
