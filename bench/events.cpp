// The event bus: a dispatch without payload to 0, 1, 8 and 64 listeners and to one pooled
// command, beside the same emits through the engine's signal, libsigc++ 3 and Boost.Signals2.
// Every benchmark counts the heap allocations made inside its timed loop ("allocs/op").
#include "app/core/Command.hpp"
#include "app/core/CommandBinder.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/base/Signal.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/CountingAllocator.hpp"

#include <benchmark/benchmark.h>
#include <boost/signals2.hpp>
#include <sigc++/sigc++.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

using app::EventGlobal;

// The handler does next to nothing, so the measured time is that of the delivery and not of the
// listener's work.
struct Receiver {
    long hits = 0;
    void OnEvent() { ++hits; }
};

// Counts the allocations of the timed loop per iteration.
class AllocationCounter {
  public:
    // Takes the allocation count at construction, so it has to be created after the setup and
    // directly before the timed loop.
    explicit AllocationCounter(benchmark::State& state)
        : state_(state), start_(pbtest::Allocations()) {}
    // The result is written on destruction, which is why the benchmarks give the counter and the
    // loop a scope of their own. The division is done here because a plain Counter reports its
    // value as it stands: 2000 allocations over 1000 iterations show as 2.
    ~AllocationCounter() {
        state_.counters["allocs/op"] =
            benchmark::Counter(static_cast<double>(pbtest::Allocations() - start_) /
                               static_cast<double>(state_.iterations()));
    }

  private:
    benchmark::State& state_;
    long start_;
};

// Listeners whose method is fixed at compile time: AddListener<&Receiver::OnEvent>(key, &r).
void BM_BusDispatch(benchmark::State& state) {
    app::EventDispatcher bus;
    // Sized once and never grown, so the addresses handed to the bus stay valid through the loop.
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    for (Receiver& r : receivers) {
        bus.AddListener<&Receiver::OnEvent>(EventGlobal::E_InputTap, &r);
    }
    // One dispatch ahead of the counter keeps any work done only the first time out of the
    // figures.
    bus.Dispatch(EventGlobal::E_InputTap);
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            bus.Dispatch(EventGlobal::E_InputTap);
        }
    }
    // Makes the hit counts observable, so the compiler cannot drop the increments as unused.
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_BusDispatch)->Arg(0)->Arg(1)->Arg(8)->Arg(64);

// Listeners given as a member pointer at run time: AddListener(key, &r, &Receiver::OnEvent).
void BM_BusDispatchMemberPointer(benchmark::State& state) {
    // Setup and loop match BM_BusDispatch apart from the form of AddListener, so a difference
    // between the two comes from how the method is stored and called.
    app::EventDispatcher bus;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    for (Receiver& r : receivers) {
        bus.AddListener(EventGlobal::E_InputTap, &r, &Receiver::OnEvent);
    }
    bus.Dispatch(EventGlobal::E_InputTap);
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            bus.Dispatch(EventGlobal::E_InputTap);
        }
    }
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_BusDispatchMemberPointer)->Arg(1)->Arg(8)->Arg(64);

struct CountCommand : app::Command {
    // Static because the benchmark never holds a command object to read a count from. It is not
    // reset, so it keeps adding up over both variants.
    static inline long runs = 0;
    void Execute() override { ++runs; }
};

// One pooled command; argument 1 binds it as a sequence.
void BM_BusPooledCommand(benchmark::State& state) {
    app::EventDispatcher bus;
    app::CommandBinder binder;
    // The binder has to be attached before the first dispatch, since the command is bound there
    // and not as a listener on the bus.
    bus.SetCommandBinder(&binder);
    // The binding is kept in a variable so that the sequence variant can alter the same one,
    // leaving everything else equal.
    auto binding = binder.Bind(EventGlobal::E_ClearARContent).To<CountCommand>().Pooled();
    if (state.range(0) == 1) {
        binding.InSequence();
    }
    bus.Dispatch(EventGlobal::E_ClearARContent); // fills the pool
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            bus.Dispatch(EventGlobal::E_ClearARContent);
        }
    }
    benchmark::DoNotOptimize(CountCommand::runs);
}
BENCHMARK(BM_BusPooledCommand)->ArgName("sequence")->Arg(0)->Arg(1);

// Eight listeners under a key made from text, to set beside the eight-listener case of
// BM_BusDispatch with its enum key.
void BM_BusDispatchTextKey(benchmark::State& state) {
    app::EventDispatcher bus;
    // Made once outside the loop, so the cost of building a key from text is not part of the
    // result.
    const app::EventKey key("E_IntroEnd");
    std::vector<Receiver> receivers(8);
    for (Receiver& r : receivers) {
        bus.AddListener<&Receiver::OnEvent>(key, &r);
    }
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            bus.Dispatch(key);
        }
    }
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_BusDispatchTextKey);

// Measures a dispatch that carries a bool to eight listeners whose method takes no argument, so
// the payload is sent but not received.
void BM_BusDispatchBoolPayload(benchmark::State& state) {
    app::EventDispatcher bus;
    std::vector<Receiver> receivers(8);
    for (Receiver& r : receivers) {
        bus.AddListener<&Receiver::OnEvent>(EventGlobal::E_Flash, &r);
    }
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            bus.Dispatch(EventGlobal::E_Flash, true);
        }
    }
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_BusDispatchBoolPayload);

// One emit before the timed loop, then emits counted and timed.
void TimedEmits(benchmark::State& state, engine::Signal<>& signal) {
    signal.Emit();
    // Lives until this function returns, so the figure is written before the caller starts to take
    // its connections and receivers down.
    AllocationCounter count(state);
    for (auto _ : state) {
        signal.Emit();
    }
}

// The engine's signal, member listeners on scoped connections: Connect<&Receiver::OnEvent>(&r).
void BM_SignalEmit(benchmark::State& state) {
    engine::Signal<> signal;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    // Keeps the scoped connections alive through the emits. Declared last, it is destroyed first,
    // so they are cut while the signal and the receivers still exist.
    std::vector<engine::Connection> connections;
    for (Receiver& r : receivers) {
        connections.push_back(signal.Connect<&Receiver::OnEvent>(&r));
    }
    TimedEmits(state, signal);
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_SignalEmit)->Arg(0)->Arg(1)->Arg(8)->Arg(64);

// Lambdas the signal keeps, as widgets' listeners mostly are.
void BM_SignalEmitCallable(benchmark::State& state) {
    engine::Signal<> signal;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    std::vector<engine::Connection> connections;
    for (Receiver& r : receivers) {
        // Captures a reference to the vector's element, which stays valid because the vector is
        // not resized afterwards.
        connections.push_back(signal.Connect([&r] { r.OnEvent(); }));
    }
    TimedEmits(state, signal);
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_SignalEmitCallable)->Arg(1)->Arg(8)->Arg(64);

// Listeners owned by components, each checked for its owner's life at every emit.
void BM_SignalEmitOwned(benchmark::State& state) {
    // Needs its own listener type, because the owner must be a component and Receiver is not one.
    struct Listening : engine::Component {
        long hits = 0;
        void OnEvent() { ++hits; }
    };
    engine::World world;
    engine::Signal<> signal;
    for (int i = 0; i < state.range(0); ++i) {
        // No connection is stored here: the listener is tied to its component, which lives in the
        // world until the function ends.
        signal.ConnectOwned<&Listening::OnEvent>(
            world.CreateObject("listener")->AddComponent<Listening>());
    }
    TimedEmits(state, signal);
}
BENCHMARK(BM_SignalEmitOwned)->Arg(1)->Arg(8)->Arg(64);

void BM_SigcEmit(benchmark::State& state) {
    sigc::signal<void()> signal;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    for (Receiver& r : receivers) {
        // The returned connection can be dropped, as a sigc::connection does not disconnect when
        // destroyed. Receiver is not trackable, so the library does not watch its lifetime and the
        // vector has to outlive the emits.
        signal.connect(sigc::mem_fun(r, &Receiver::OnEvent));
    }
    signal.emit();
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            signal.emit();
        }
    }
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_SigcEmit)->Arg(0)->Arg(1)->Arg(8)->Arg(64);

// Signals2 guards its state with a mutex by default, so its figures include that locking.
void BM_Signals2Emit(benchmark::State& state) {
    boost::signals2::signal<void()> signal;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    for (Receiver& r : receivers) {
        // As with libsigc++, the plain connection returned here may be discarded without ending
        // the subscription.
        signal.connect([&r] { r.OnEvent(); });
    }
    // Emits once before counting, as the bus and engine signal benchmarks with these listener
    // counts do, so that the figures compare like with like.
    signal();
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            signal();
        }
    }
    benchmark::DoNotOptimize(receivers.data());
}
BENCHMARK(BM_Signals2Emit)->Arg(0)->Arg(1)->Arg(8)->Arg(64);

} // namespace

BENCHMARK_MAIN();
