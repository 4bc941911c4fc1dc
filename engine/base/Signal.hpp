#pragma once
// A list of listeners called in the order they connected. A listener is a member function plus
// the instance it runs on (compared as a pair), or a callable the signal keeps. Every listener
// has an owner: a scoped Connection that disconnects it when it goes, or the life token of a
// scene object or component, after whose end the listener is skipped and dropped.
//
// Emitting allocates nothing; connecting may. During an emit a listener connected meanwhile
// waits for the next emit, one disconnected before its turn is skipped, and a nested emit runs
// in full; the list is compacted when the outermost emit ends. When a listener destroys the
// signal, no further listener of that emit runs. Main thread only.
//
//   Connection c = button->onClick.Connect<&Panel::Close>(panel);
//   target.onFound.ConnectOwned(*this, [this](ImageTarget& t) { Show(t); });
#include "engine/base/Assert.hpp"
#include "engine/base/LifeToken.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args> class Signal;

namespace detail {
// What a connection sees of its signal, whatever the signal's arguments.
class SignalCore {
  public:
    virtual ~SignalCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
    virtual bool Holds(uint64_t id) const = 0;
};
} // namespace detail

// Scene objects and components: anything that hands out its life token.
template <typename T>
concept HasLife = requires(const T& owner) {
    { owner.Life() } -> std::convertible_to<std::shared_ptr<LifeToken>>;
};

// A callable a signal with these arguments can keep and call.
template <typename F, typename... Args>
concept ListenerOf = std::invocable<std::add_lvalue_reference_t<std::decay_t<F>>, Args...>;

// Keeps one listener connected while it lives. Movable; an empty one is connected to nothing.
class [[nodiscard]] Connection {
  public:
    Connection() = default;
    ~Connection() { Disconnect(); }
    Connection(Connection&& other) noexcept
        : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Disconnect() {
        std::shared_ptr<detail::SignalCore> core = core_.lock();
        core_.reset();
        uint64_t id = std::exchange(id_, 0);
        if (core) {
            core->Disconnect(id);
        }
    }
    // False once disconnected: by this connection, by the signal, or by the signal's end.
    bool Connected() const {
        std::shared_ptr<detail::SignalCore> core = core_.lock();
        return core && core->Holds(id_);
    }

  private:
    template <typename... Args> friend class Signal;
    Connection(std::weak_ptr<detail::SignalCore> core, uint64_t id)
        : core_(std::move(core)), id_(id) {}

    std::weak_ptr<detail::SignalCore> core_;
    uint64_t id_ = 0;
};

template <typename... Args> class Signal {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "every listener receives the same arguments; pass them by value or reference");

  public:
    Signal() = default;
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // --- scoped: connected while the returned connection lives ---
    template <auto Method, typename T> Connection Connect(T* instance) {
        PB_ASSERT(instance != nullptr, "a member listener needs its instance");
        return Scoped(&CallMember<Method, T>, Erase(instance), nullptr);
    }
    template <ListenerOf<Args...> F> Connection Connect(F&& callable) {
        using Kept = std::decay_t<F>;
        return Scoped(&CallKept<Kept>, new Kept(std::forward<F>(callable)), &DropKept<Kept>);
    }

    // --- owned: connected while the owner (a scene object or component) lives ---
    // A member listener's owner is its instance.
    template <auto Method, HasLife T> void ConnectOwned(T* instance) {
        PB_ASSERT(instance != nullptr, "a member listener needs its instance");
        Add(&CallMember<Method, T>, Erase(instance), nullptr, instance->Life());
    }
    template <HasLife Owner, ListenerOf<Args...> F>
    void ConnectOwned(const Owner& owner, F&& callable) {
        using Kept = std::decay_t<F>;
        Add(&CallKept<Kept>, new Kept(std::forward<F>(callable)), &DropKept<Kept>, owner.Life());
    }

    // Every listener that is `Method` on `instance`, however it was connected.
    template <auto Method, typename T> void Disconnect(T* instance) {
        if (core_) {
            core_->Mark(SamePair<Method>(instance));
        }
    }
    void DisconnectAll() {
        if (core_) {
            core_->Mark([](const Slot&) { return true; });
        }
    }
    template <auto Method, typename T> bool IsConnected(T* instance) const {
        return core_ && core_->Count(SamePair<Method>(instance)) > 0;
    }
    // Listeners that the next emit would call.
    int ListenerCount() const {
        return core_ ? core_->Count([](const Slot&) { return true; }) : 0;
    }

    void Emit(Args... args);

  private:
    using Thunk = void (*)(void*, Args...);

    struct Slot {
        Thunk call = nullptr; // null once disconnected
        void* instance = nullptr;
        void (*drop)(void*) = nullptr;    // frees a callable the signal keeps
        std::shared_ptr<LifeToken> owner; // null for scoped listeners
        uint64_t id = 0;

        Slot(Thunk call, void* instance, void (*drop)(void*), std::shared_ptr<LifeToken> owner,
             uint64_t id)
            : call(call), instance(instance), drop(drop), owner(std::move(owner)), id(id) {}
        // NOTE: a moved-from slot is a tombstone without an id, so a search never finds it twice.
        Slot(Slot&& o) noexcept
            : call(std::exchange(o.call, nullptr)), instance(std::exchange(o.instance, nullptr)),
              drop(std::exchange(o.drop, nullptr)), owner(std::move(o.owner)),
              id(std::exchange(o.id, 0)) {}
        Slot& operator=(Slot&& o) noexcept {
            call = std::exchange(o.call, nullptr);
            instance = std::exchange(o.instance, nullptr);
            drop = std::exchange(o.drop, nullptr);
            owner = std::move(o.owner);
            id = std::exchange(o.id, 0);
            return *this;
        }
        bool Live() const { return call != nullptr && (!owner || owner->alive); }
    };

    // The listener list. Connections hold it weakly; an emit in progress when the signal ends
    // keeps it (through `self`) until that emit is over.
    class Core final : public detail::SignalCore {
      public:
        ~Core() override {
            for (Slot& s : slots) {
                Release(s);
            }
        }
        void Disconnect(uint64_t id) override {
            Mark([id](const Slot& s) { return s.id == id; });
        }
        bool Holds(uint64_t id) const override {
            return id != 0 && Count([id](const Slot& s) { return s.id == id; }) > 0;
        }

        // Empties every matching slot; the list itself only changes when no walk is running.
        template <typename Match> void Mark(Match match) {
            for (Slot& s : slots) {
                if (s.call != nullptr && match(s)) {
                    s.call = nullptr;
                    dirty = true;
                }
            }
            if (depth == 0) {
                Settle();
            }
        }
        template <typename Match> int Count(Match match) const {
            int n = 0;
            for (const Slot& s : slots) {
                n += s.Live() && match(s) ? 1 : 0;
            }
            return n;
        }

        void EndWalk() {
            if (--depth == 0) {
                Settle();
            }
        }
        // Drops empty slots and those of gone owners. Called with no walk running.
        void Settle() {
            // NOTE: freeing a kept callable runs its destructor, which may connect or disconnect
            // here again; the raised depth turns such changes into marks the next pass takes.
            ++depth;
            while (dirty && !closed) {
                dirty = false;
                size_t kept = 0;
                for (size_t i = 0; i < slots.size(); ++i) {
                    if (!slots[i].Live()) {
                        Release(slots[i]);
                    } else {
                        if (kept != i) {
                            slots[kept] = std::move(slots[i]);
                        }
                        ++kept;
                    }
                }
                slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(kept), slots.end());
            }
            --depth;
            if (closed) {
                std::shared_ptr<Core> last = std::move(self); // the signal has ended: let go
            }
        }

        static void Release(Slot& s) {
            void (*drop)(void*) = std::exchange(s.drop, nullptr);
            void* instance = std::exchange(s.instance, nullptr);
            s.call = nullptr;
            s.id = 0;
            s.owner.reset();
            if (drop != nullptr) {
                drop(instance);
            }
        }

        std::vector<Slot> slots;
        std::shared_ptr<Core> self;
        uint64_t nextId = 1;
        uint32_t depth = 0;
        bool dirty = false;
        bool closed = false;
    };

    template <typename T> static void* Erase(T* instance) {
        return const_cast<void*>(static_cast<const void*>(instance));
    }
    template <auto Method, typename T> static auto SamePair(T* instance) {
        return [call = &CallMember<Method, T>, p = Erase(instance)](const Slot& s) {
            return s.call == call && s.instance == p;
        };
    }
    template <auto Method, typename T> static void CallMember(void* instance, Args... args) {
        std::invoke(Method, static_cast<T*>(instance), std::forward<Args>(args)...);
    }
    template <typename Kept> static void CallKept(void* callable, Args... args) {
        std::invoke(*static_cast<Kept*>(callable), std::forward<Args>(args)...);
    }
    template <typename Kept> static void DropKept(void* callable) {
        delete static_cast<Kept*>(callable);
    }

    uint64_t Add(Thunk call, void* instance, void (*drop)(void*),
                 std::shared_ptr<LifeToken> owner) {
        if (!core_) {
            core_ = std::make_shared<Core>();
        }
        Core& core = *core_;
        uint64_t id = core.nextId++;
        core.slots.emplace_back(call, instance, drop, std::move(owner), id);
        // Listeners of owners gone since the last emit go now, so a signal that rarely emits
        // does not collect them.
        const int live = core.Count([](const Slot&) { return true; });
        if (core.depth == 0 && live < static_cast<int>(core.slots.size())) {
            core.dirty = true;
            core.Settle();
        }
        return id;
    }
    Connection Scoped(Thunk call, void* instance, void (*drop)(void*)) {
        uint64_t id = Add(call, instance, drop, nullptr);
        return Connection(std::weak_ptr<detail::SignalCore>(core_), id);
    }

    std::shared_ptr<Core> core_; // made at the first connection
};

template <typename... Args> Signal<Args...>::~Signal() {
    if (core_ && core_->depth > 0) {
        Core& core = *core_;
        core.closed = true;
        core.self = std::move(core_);
    }
}

template <typename... Args> void Signal<Args...>::Emit(Args... args) {
    Core* core = core_.get();
    if (core == nullptr) {
        return;
    }
    ++core->depth;
    // Listeners connected during the walk sit past `count`; the list only grows until it ends.
    const size_t count = core->slots.size();
    for (size_t i = 0; i < count && !core->closed; ++i) {
        Slot& slot = core->slots[i];
        if (slot.call == nullptr) {
            continue;
        }
        if (slot.owner && !slot.owner->alive) {
            slot.call = nullptr;
            core->dirty = true;
            continue;
        }
        // NOTE: `slot` may move during the call (a connection grows the list); nothing reads it
        // afterwards.
        slot.call(slot.instance, args...);
    }
    // Only `core` from here on: the signal itself may be gone.
    core->EndWalk();
}

} // namespace engine
