/*
 * Checks the event bus from its parts upward: the event names and numbers, the keys, the payload
 * an event carries, and then app::EventDispatcher itself. The dispatcher tests use Probe
 * components that write their names into one list, so the list shows who was called and in what
 * order. A probe can also run an action in the middle of its call, which is how listeners are
 * added, removed or destroyed and further events raised during a dispatch.
 */
#include "app/core/EventDispatcher.hpp"
#include "app/core/CommandBinder.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using app::EventKey;
using app::EventRecord;

// Each case goes three ways: value to number, value to name, and name back to value. The numbers
// are fixed, so a value inserted in the middle of the enumeration shifts those after it and fails
// here.
TEST(EventGlobalTest, ValuesAndNamesAreExact) {
    struct Case {
        EventGlobal value;
        int number;
        std::string_view name;
    };
    const Case cases[] = {
        {EventGlobal::E_None, 0, "E_None"},
        {EventGlobal::E_NormalStart, 1, "E_NormalStart"},
        {EventGlobal::E_AppBackButton, 6, "E_AppBackButton"},
        {EventGlobal::E_UIAnimanionImageRectUI, 20, "E_UIAnimanionImageRectUI"},
        {EventGlobal::E_UICanvaISBNsPopUpHide, 51, "E_UICanvaISBNsPopUpHide"},
        {EventGlobal::E_OpenISBNwww, 52, "E_OpenISBNwww"},
        {EventGlobal::E_HidePageBackgound, 60, "E_HidePageBackgound"},
        {EventGlobal::E_EasyARImageTargetLost, 75, "E_EasyARImageTargetLost"},
        {EventGlobal::E_UIHUDPhotoSavedShow, 98, "E_UIHUDPhotoSavedShow"},
        {EventGlobal::E_end, 99, "E_end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.value), c.number) << c.name;
        EXPECT_EQ(app::EventGlobalName(c.value), c.name);
        EXPECT_EQ(app::EventGlobalFromName(c.name), c.value);
    }
    // E_end is 99 and has a name as well, so the values 0 to 99 make 100 names.
    EXPECT_EQ(app::EventGlobalNames.size(), 100u);
    EXPECT_EQ(app::EventGlobalFromName("E_Unknown"), std::nullopt);
    // The lookup minds upper and lower case.
    EXPECT_EQ(app::EventGlobalFromName("e_none"), std::nullopt);
}

TEST(EventKeyTest, GlobalAndTextKeysNeverMatch) {
    struct Case {
        EventKey a, b;
        bool same;
    };
    const Case cases[] = {
        {EventGlobal::E_Zoom, EventGlobal::E_Zoom, true},
        {EventGlobal::E_Zoom, EventGlobal::E_Swipe, false},
        {EventKey("E_IntroEnd"), EventKey(std::string("E_IntroEnd")), true},
        {EventKey("E_IntroEnd"), EventKey("E_FinalEnd"), false},
        // A text that spells a value's name is still a text.
        {EventKey("E_AppBackButton"), EventGlobal::E_AppBackButton, false},
        {EventKey("E_None"), EventKey(), false},
        {EventKey::ContextStart(), EventGlobal::E_None, false},
        {EventKey::ContextStart(), EventKey("ContextStart"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.same) << c.a.Name() << " vs " << c.b.Name();
        // Equal keys must share a slot and different keys must not, so the slot alone can stand
        // for the key.
        EXPECT_EQ(c.a.Slot() == c.b.Slot(), c.same) << c.a.Name() << " vs " << c.b.Name();
    }
    EXPECT_EQ(EventKey("E_MeshokTriggerEnter").Text(), "E_MeshokTriggerEnter");
    EXPECT_EQ(EventKey(EventGlobal::E_Flash).Name(), "E_Flash");
}

struct Model {
    int value = 0;
    std::string text;
};

class Target : public engine::Component {};

TEST(PayloadTest, ReadsBackOnlyTheStoredType) {
    app::Payload none;
    app::Payload flag(true);
    app::Payload event(EventGlobal::E_OpenISBNwww);
    app::Payload model(Model{7, std::string(100, 'x')}); // too big to sit inline
    auto shared = std::make_shared<Model>(Model{3, "s"});
    app::Payload sharedModel(shared);

    EXPECT_FALSE(none.HasValue());
    EXPECT_EQ(none.Get<bool>(), nullptr);
    ASSERT_NE(flag.Get<bool>(), nullptr);
    EXPECT_TRUE(*flag.Get<bool>());
    // No conversion takes place: a stored bool is not an int, and a stored event cannot be read as
    // its number. Asking for the wrong type gives null, so a listener can tell a missing value
    // from a false one.
    EXPECT_EQ(flag.Get<int>(), nullptr);
    EXPECT_EQ(flag.Get<EventGlobal>(), nullptr);
    ASSERT_NE(event.Get<EventGlobal>(), nullptr);
    EXPECT_EQ(*event.Get<EventGlobal>(), EventGlobal::E_OpenISBNwww);
    EXPECT_EQ(event.Get<int>(), nullptr);
    ASSERT_NE(model.Get<Model>(), nullptr);
    EXPECT_EQ(model.Get<Model>()->value, 7);
    EXPECT_EQ(model.Get<bool>(), nullptr);
    // A shared pointer is read through: asking for Model gives the very object it points to, not a
    // copy.
    EXPECT_EQ(sharedModel.Get<Model>(), shared.get());

    app::Payload copy = model;
    // Copying a payload copies the stored model, so the two addresses differ while the contents
    // match.
    EXPECT_NE(copy.Get<Model>(), model.Get<Model>());
    EXPECT_EQ(copy.Get<Model>()->text, model.Get<Model>()->text);
    app::Payload moved = std::move(copy);
    EXPECT_EQ(moved.Get<Model>()->value, 7);
}

TEST(PayloadTest, HandlesToComponentsGoStaleWithThem) {
    pbtest::HeadlessWorld headless;
    engine::SceneObject* object = headless.world.CreateObject("target");
    Target* target = object->AddComponent<Target>();
    app::Payload byRef{engine::Ref<Target>(target)};
    app::Payload byPointer(target);
    EXPECT_EQ(byRef.Get<Target>(), target);
    EXPECT_EQ(byPointer.Get<Target>(), target);
    EXPECT_EQ(byRef.Get<Model>(), nullptr);
    // After the destroy, the payload made from a handle gives null instead of the address of a
    // component that is gone.
    headless.world.DestroyImmediate(object);
    EXPECT_EQ(byRef.Get<Target>(), nullptr);
}

// Records calls; some listeners change the list while it is walked.
struct Probe : engine::Component {
    std::vector<std::string>* calls = nullptr;
    std::string name;
    std::function<void()> action;
    // Two signatures with one effect, so tests can register either the form that takes the record
    // or the form without it, and tell them apart as listeners.
    void OnEvent(const EventRecord&) { Run(); }
    void OnPlain() { Run(); }
    void Run() {
        // Written before the action runs, so a nested dispatch shows up after its cause in the
        // list.
        calls->push_back(name);
        if (action) {
            action();
        }
    }
};

class DispatcherTest : public pbtest::WorldTest {
  protected:
    Probe* MakeProbe(std::string name) {
        // The name is used here first, as a later step moves it away.
        Probe* p = world.CreateObject(name)->AddComponent<Probe>();
        p->calls = &calls;
        p->name = std::move(name);
        return p;
    }
    app::EventDispatcher bus;
    std::vector<std::string> calls;
};

// A dispatch walks the listeners present at its start. What "a" removes or destroys is skipped at
// once, and what it adds waits for the next dispatch. Removing "c" and adding it back makes it a
// new entry: the first run gives a, b and only the second a, b, c.
TEST_F(DispatcherTest, ListenersChangedDuringADispatchFollowTheSnapshot) {
    struct Case {
        std::string what;
        // What listener "a" does to the list during the first dispatch.
        std::function<void(app::EventDispatcher&, Probe* b, Probe* c, Probe* d)> change;
        std::vector<std::string> first, second;
    };
    const EventKey key = EventGlobal::E_InputTap;
    const std::vector<Case> cases = {
        {"nothing", [](auto&, Probe*, Probe*, Probe*) {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"remove a later one",
         [&](app::EventDispatcher& bus, Probe* b, Probe*, Probe*) {
             bus.RemoveListener(key, b, &Probe::OnEvent);
         },
         {"a", "c"},
         {"a", "c"}},
        {"add one",
         [&](app::EventDispatcher& bus, Probe*, Probe*, Probe* d) {
             bus.AddListener(key, d, &Probe::OnPlain);
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"remove and add back",
         [&](app::EventDispatcher& bus, Probe*, Probe* c, Probe*) {
             bus.RemoveListener(key, c, &Probe::OnPlain);
             bus.AddListener(key, c, &Probe::OnPlain);
         },
         {"a", "b"},
         {"a", "b", "c"}},
        {"destroy a later target",
         [&](app::EventDispatcher&, Probe* b, Probe*, Probe*) {
             // The listener is not removed from the bus here; the dispatcher itself has to notice
             // that its target is gone, in this dispatch and in the next.
             b->GetWorld().DestroyImmediate(&b->Object());
         },
         {"a", "c"},
         {"a", "c"}},
    };
    for (const Case& c : cases) {
        app::EventDispatcher local;
        calls.clear();
        Probe* a = MakeProbe("a");
        Probe* b = MakeProbe("b");
        Probe* pc = MakeProbe("c");
        // Made but not registered; only the "add one" case puts it on the list.
        Probe* d = MakeProbe("d");
        local.AddListener(key, a, &Probe::OnEvent);
        local.AddListener(key, b, &Probe::OnEvent);
        local.AddListener(key, pc, &Probe::OnPlain);
        bool once = true;
        a->action = [&] {
            // Gives true the first time and false afterwards, so the second dispatch shows the
            // changed list without changing it again.
            if (std::exchange(once, false)) {
                c.change(local, b, pc, d);
            }
        };
        local.Dispatch(key);
        EXPECT_EQ(calls, c.first) << c.what;
        calls.clear();
        local.Dispatch(key);
        EXPECT_EQ(calls, c.second) << c.what;
    }
}

TEST_F(DispatcherTest, NestedDispatchCompletesBeforeTheOuterGoesOn) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    Probe* inner = MakeProbe("inner");
    bus.AddListener(EventGlobal::E_Swipe, a, &Probe::OnEvent);
    bus.AddListener(EventGlobal::E_Swipe, b, &Probe::OnEvent);
    bus.AddListener(EventGlobal::E_Zoom, inner, &Probe::OnEvent);
    a->action = [&] { bus.Dispatch(EventGlobal::E_Zoom); };
    bus.Dispatch(EventGlobal::E_Swipe);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "inner", "b"}));
}

TEST_F(DispatcherTest, SameKeyDispatchedFromItsOwnListener) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    bus.AddListener(EventGlobal::E_Swipe, a, &Probe::OnEvent);
    bus.AddListener(EventGlobal::E_Swipe, b, &Probe::OnEvent);
    int depth = 0;
    // The outer call logs "a", removes b and dispatches again. The inner one finds only a, whose
    // depth is now 1, so it stops there. Back outside, b is skipped as removed, which leaves "a",
    // "a".
    a->action = [&] {
        if (depth++ == 0) {
            bus.RemoveListener(EventGlobal::E_Swipe, b, &Probe::OnEvent);
            bus.Dispatch(EventGlobal::E_Swipe);
        }
    };
    bus.Dispatch(EventGlobal::E_Swipe);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(bus.ListenerCount(EventGlobal::E_Swipe), 1);
}

TEST_F(DispatcherTest, ListenerIdentityIsTargetAndMethod) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    const EventKey key = EventGlobal::E_Flash;
    bus.AddListener(key, a, &Probe::OnEvent);
    bus.AddListener(key, a, &Probe::OnEvent); // again: still one
    EXPECT_EQ(bus.ListenerCount(key), 1);
    EXPECT_TRUE(bus.HasListener(key, a, &Probe::OnEvent));
    EXPECT_FALSE(bus.HasListener(key, a, &Probe::OnPlain));
    EXPECT_FALSE(bus.HasListener(key, b, &Probe::OnEvent));
    EXPECT_FALSE(bus.HasListener(EventGlobal::E_Zoom, a, &Probe::OnEvent));
    bus.RemoveListener(key, b, &Probe::OnEvent); // not registered: nothing happens
    bus.RemoveListener(key, a, &Probe::OnPlain);
    EXPECT_TRUE(bus.HasListener(key, a, &Probe::OnEvent));
    // The compile-time form is the same listener.
    EXPECT_TRUE(bus.HasListener<&Probe::OnEvent>(key, a));
    // The two forms mix: this add finds the entry made with the other form and adds nothing, and
    // the removal below takes that same entry out.
    bus.AddListener<&Probe::OnEvent>(key, a);
    EXPECT_EQ(bus.ListenerCount(key), 1);
    bus.RemoveListener<&Probe::OnEvent>(key, a);
    EXPECT_FALSE(bus.HasListener(key, a, &Probe::OnEvent));
    bus.AddListener<&Probe::OnPlain>(key, b);
    bus.Dispatch(key);
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    bus.RemoveListener(key, b, &Probe::OnPlain);
    EXPECT_EQ(bus.ListenerCount(key), 0);
}

// Plain functions carry no state of their own, so they report through these globals.
int plainCalls = 0;
bool lastFlash = false;
void PlainListener() {
    ++plainCalls;
}
// A record without a bool leaves lastFlash as it was.
void RecordListener(const EventRecord& r) {
    if (bool* on = r.data.Get<bool>()) {
        lastFlash = *on;
    }
}

TEST_F(DispatcherTest, FunctionsListenInBothShapesAndGetThePayload) {
    bus.AddListener(EventGlobal::E_Flash, &PlainListener);
    bus.AddListener(EventGlobal::E_Flash, &RecordListener);
    bus.Dispatch(EventGlobal::E_Flash, true);
    EXPECT_EQ(plainCalls, 1);
    EXPECT_TRUE(lastFlash);
    bus.Dispatch(EventGlobal::E_Flash, false);
    EXPECT_FALSE(lastFlash);
    bus.RemoveListener(EventGlobal::E_Flash, &PlainListener);
    bus.Dispatch(EventGlobal::E_Flash);
    // One call came with true and one with false; the third dispatch follows the removal and adds
    // nothing.
    EXPECT_EQ(plainCalls, 2);
}

TEST_F(DispatcherTest, TextKeysAndEventKeysReachOnlyTheirOwnListeners) {
    Probe* text = MakeProbe("text");
    Probe* global = MakeProbe("global");
    bus.AddListener("E_IntroEnd", text, &Probe::OnEvent);
    bus.AddListener(EventGlobal::E_None, global, &Probe::OnEvent);
    bus.AddListener(EventGlobal::E_AppBackButton, global, &Probe::OnEvent);
    // Spells the names of the values that "global" listens to, but as text, so nobody is called.
    bus.Dispatch("E_AppBackButton");
    bus.Dispatch("E_None");
    EXPECT_TRUE(calls.empty());
    bus.Dispatch(EventGlobal::E_None);
    bus.Dispatch(EventKey("E_IntroEnd"));
    EXPECT_EQ(calls, (std::vector<std::string>{"global", "text"}));
}

// Leaves a trace in the shared call list when run.
struct TraceCommand : app::Command {
    // Static, because the binder creates the command and the test has no instance to set; it must
    // point to the list before the dispatch.
    static inline std::vector<std::string>* calls = nullptr;
    void Execute() override { calls->push_back("command"); }
};

TEST_F(DispatcherTest, CommandsStartBeforeListeners) {
    app::CommandBinder commands;
    bus.SetCommandBinder(&commands);
    TraceCommand::calls = &calls;
    commands.Bind(EventGlobal::E_EasyARImageTargetLost).To<TraceCommand>().Pooled();
    bus.AddListener(EventGlobal::E_EasyARImageTargetLost, MakeProbe("listener"), &Probe::OnEvent);
    bus.Dispatch(EventGlobal::E_EasyARImageTargetLost);
    EXPECT_EQ(calls, (std::vector<std::string>{"command", "listener"}));
}

TEST_F(DispatcherTest, ADispatchWithNobodyDoesNothing) {
    bus.Dispatch(EventGlobal::E_PlayEndStrokeSound);
    bus.Dispatch(static_cast<EventGlobal>(1000)); // outside the enumeration: no slot, no harm
    // Adding a listener for a value outside the enumeration has no effect either, so the dispatch
    // after it calls nobody.
    bus.AddListener(static_cast<EventGlobal>(1000), MakeProbe("x"), &Probe::OnEvent);
    bus.Dispatch(static_cast<EventGlobal>(1000));
    EXPECT_TRUE(calls.empty());
}

} // namespace
