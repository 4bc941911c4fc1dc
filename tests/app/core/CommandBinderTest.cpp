/*
 * Checks how app::CommandBinder runs bound commands when an event is dispatched: in sequence or
 * all at once, from a pool or newly made, for good or only once. Step commands write their begin
 * and end into a shared trace, and a static mode per command type decides whether it finishes,
 * retains itself, releases or fails. A dispatch goes from the bus to the binder, which must be set
 * on the bus first, and a retained command holds up its sequence until it is released.
 */
#include "app/core/CommandBinder.hpp"
#include "app/core/EventDispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventGlobal;

std::vector<std::string> trace;

// How a step command behaves when it runs.
enum class Mode { Finish, Retain, RetainAndRelease, Fail, RetainThenFail };

// The number makes each step a type of its own, with its own mode and last, so one can be told to
// retain while the others finish. The binder makes the instances itself, hence the statics to
// steer and reach them.
template <int N> struct Step : app::Command {
    static inline Mode mode = Mode::Finish;
    static inline Step* last = nullptr;
    int uses = 0; // kept between uses by the pool
    void Execute() override {
        ++uses;
        last = this;
        trace.push_back("begin " + std::to_string(N));
        switch (mode) {
        case Mode::Finish:
            break;
        case Mode::Retain:
            Retain();
            break;
        case Mode::RetainAndRelease:
            Retain();
            Release(); // a routine that ends in its first step
            break;
        case Mode::Fail:
            Fail();
            break;
        case Mode::RetainThenFail:
            Retain();
            Fail();
            break;
        }
        trace.push_back("end " + std::to_string(N));
    }
};
using A = Step<1>;
using B = Step<2>;
using C = Step<3>;

class CommandBinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trace.clear();
        // The modes are static and outlive a test, so each test starts from Finish.
        A::mode = B::mode = C::mode = Mode::Finish;
        bus.SetCommandBinder(&binder);
    }
    // Declared before the bus, so it is destroyed after the bus that points to it.
    app::CommandBinder binder;
    app::EventDispatcher bus;
    const app::EventKey key = EventGlobal::E_UICanvasHUDHide;
};

TEST_F(CommandBinderTest, SequencesRunInOrderAndWaitForRetainedCommands) {
    struct Case {
        std::string what;
        Mode a, b;
        std::vector<std::string> onDispatch;
        std::vector<std::string> afterReleasingA; // empty when A is not left retained
    };
    const std::vector<Case> cases = {
        {"all finish",
         Mode::Finish,
         Mode::Finish,
         {"begin 1", "end 1", "begin 2", "end 2", "begin 3", "end 3"},
         {}},
        {"a retained",
         Mode::Retain,
         Mode::Finish,
         {"begin 1", "end 1"},
         {"begin 2", "end 2", "begin 3", "end 3"}},
        // The next command starts inside A's Execute, right at its Release.
        {"a releases inside execute",
         Mode::RetainAndRelease,
         Mode::Finish,
         {"begin 1", "begin 2", "end 2", "begin 3", "end 3", "end 1"},
         {}},
        {"a fails", Mode::Fail, Mode::Finish, {"begin 1", "end 1"}, {}},
        {"b fails", Mode::Finish, Mode::Fail, {"begin 1", "end 1", "begin 2", "end 2"}, {}},
        {"a retains then fails", Mode::RetainThenFail, Mode::Finish, {"begin 1", "end 1"}, {}},
    };
    for (const Case& c : cases) {
        app::CommandBinder local;
        app::EventDispatcher localBus;
        localBus.SetCommandBinder(&local);
        local.Bind(key).To<A, B, C>().InSequence().Pooled();
        trace.clear();
        A::mode = c.a;
        B::mode = c.b;
        localBus.Dispatch(key);
        EXPECT_EQ(trace, c.onDispatch) << c.what;
        if (!c.afterReleasingA.empty()) {
            trace.clear();
            // Releasing from outside resumes the sequence within the call, so B and C have run by
            // the time it returns.
            A::last->Release();
            EXPECT_EQ(trace, c.afterReleasingA) << c.what;
        }
        // Holds for the failed sequences too: a failure ends the run instead of leaving it
        // waiting.
        EXPECT_EQ(local.RunningSequences(), 0u) << c.what;
    }
}

TEST_F(CommandBinderTest, WithoutSequenceEveryCommandStartsInTheSameDispatch) {
    binder.Bind(key).To<A, B>().Pooled();
    A::mode = Mode::Retain;
    bus.Dispatch(key);
    // A is still retained here, yet B has run: without a sequence nothing waits for A.
    EXPECT_EQ(trace, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));
    A::last->Release();
}

TEST_F(CommandBinderTest, PoolsReuseFinishedCommandsAndKeepTheirFields) {
    binder.Bind(key).To<A>().Pooled();
    binder.Bind(EventGlobal::E_Zoom).To<A>().Pooled(); // same class, same pool
    bus.Dispatch(key);
    A* first = A::last;
    bus.Dispatch(EventGlobal::E_Zoom);
    // The same object served both events, and its own count, now 2, was not reset between them.
    EXPECT_EQ(A::last, first);
    EXPECT_EQ(first->uses, 2);
    EXPECT_TRUE(first->IsClean());
    EXPECT_EQ(binder.PoolSize(app::CommandTypeOf<A>()), 1u);

    // A retained command is not handed out again: the pool makes another.
    A::mode = Mode::Retain;
    bus.Dispatch(key);
    A* retained = A::last;
    bus.Dispatch(key);
    EXPECT_NE(A::last, retained);
    EXPECT_EQ(binder.PoolSize(app::CommandTypeOf<A>()), 2u);
    A* second = A::last;
    retained->Release();
    second->Release();
    A::mode = Mode::Finish;
    bus.Dispatch(key);
    // Either released command may be handed out, so the test pins only that it is an old one and
    // that the pool stays at two.
    EXPECT_TRUE(A::last == retained || A::last == second);
    EXPECT_EQ(binder.PoolSize(app::CommandTypeOf<A>()), 2u);
}

TEST_F(CommandBinderTest, UnpooledBindingsMakeAFreshCommandEachTime) {
    binder.Bind(key).To<A>();
    bus.Dispatch(key);
    bus.Dispatch(key);
    EXPECT_EQ(A::last->uses, 1);
    EXPECT_EQ(binder.PoolSize(app::CommandTypeOf<A>()), 0u);
}

TEST_F(CommandBinderTest, OnceBindingsGoAfterFiringOrAfterTheSequenceCompletes) {
    binder.Bind(EventGlobal::E_Swipe).To<A>().Pooled().Once();
    bus.Dispatch(EventGlobal::E_Swipe);
    EXPECT_EQ(binder.GetBinding(EventGlobal::E_Swipe), nullptr);
    trace.clear();
    bus.Dispatch(EventGlobal::E_Swipe);
    EXPECT_TRUE(trace.empty());

    binder.Bind(EventGlobal::E_NormalStart).To<A, B>().InSequence().Pooled().Once();
    A::mode = Mode::Retain;
    bus.Dispatch(EventGlobal::E_NormalStart);
    EXPECT_NE(binder.GetBinding(EventGlobal::E_NormalStart), nullptr); // still running
    // Lets B run and the sequence complete, and only that removes the binding.
    A::last->Release();
    EXPECT_EQ(binder.GetBinding(EventGlobal::E_NormalStart), nullptr);
    trace.clear();
    bus.Dispatch(EventGlobal::E_NormalStart);
    EXPECT_TRUE(trace.empty());
}

// Statics keep what it read, since the test never holds the instance. The flag seen turns true
// only when the record carries a bool and that bool is true.
struct Reader : app::Command {
    static inline bool seen = false;
    static inline size_t sequence = 0;
    void InjectCommand(app::InjectionBinder*, const app::EventRecord& r) override {
        seen = r.data.Get<bool>() && *r.data.Get<bool>();
    }
    void Execute() override { sequence = SequenceId(); }
};

TEST_F(CommandBinderTest, CommandsGetTheRecordAndTheirSequence) {
    binder.Bind(key).To<A, Reader>().InSequence();
    bus.Dispatch(key, true);
    EXPECT_TRUE(Reader::seen);
    EXPECT_EQ(Reader::sequence, 1u);
}

} // namespace
