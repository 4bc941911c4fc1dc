#pragma once
// The context's injection container: one shared object per bound interface, made on first use
// and kept for the life of the context. Lookups are by type through a dense index, never by
// text; an unbound interface answers null.
//
//   injector.Bind<IExecutor, CoroutineExecutor>();
//   IExecutor* executor = injector.Get<IExecutor>();
//
// An implementation is made from (InjectionBinder&) when it has such a constructor (it takes
// what it needs from the container), else from (engine::World&), else with no arguments.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class World;
}

namespace app {

namespace detail {
size_t NextInjectionSlot();
template <typename T> size_t InjectionSlot() {
    static const size_t slot = NextInjectionSlot();
    return slot;
}
} // namespace detail

class InjectionBinder {
  public:
    explicit InjectionBinder(engine::World* world = nullptr) : world_(world) {}
    ~InjectionBinder();
    InjectionBinder(const InjectionBinder&) = delete;
    InjectionBinder& operator=(const InjectionBinder&) = delete;

    template <typename I, typename Impl = I> void Bind() {
        static_assert(std::is_base_of_v<I, Impl>, "the implementation must derive the interface");
        static_assert(std::is_constructible_v<Impl, InjectionBinder&> ||
                          std::is_constructible_v<Impl, engine::World&> ||
                          std::is_default_constructible_v<Impl>,
                      "the implementation is made from the container, a world or nothing");
        Slot& s = SlotFor(detail::InjectionSlot<I>());
        s.instance = nullptr;
        s.make = +[](InjectionBinder& self) -> void* {
            std::unique_ptr<Impl> made;
            if constexpr (std::is_constructible_v<Impl, InjectionBinder&>) {
                made = std::make_unique<Impl>(self);
            } else if constexpr (std::is_constructible_v<Impl, engine::World&>) {
                made = std::make_unique<Impl>(*self.world_);
            } else {
                made = std::make_unique<Impl>();
            }
            I* iface = made.get();
            self.owned_.push_back(std::shared_ptr<void>(
                made.release(), [](void* p) { delete static_cast<Impl*>(p); }));
            return iface;
        };
    }

    // An existing object the container does not own (tests, services owned elsewhere).
    template <typename I> void BindInstance(I* instance) {
        Slot& s = SlotFor(detail::InjectionSlot<I>());
        s.instance = instance;
        s.make = nullptr;
    }

    template <typename I> bool HasBinding() const {
        size_t i = detail::InjectionSlot<I>();
        return i < slots_.size() && (slots_[i].instance || slots_[i].make);
    }

    // The shared object behind I, made now if this is its first use.
    template <typename I> I* Get() {
        size_t i = detail::InjectionSlot<I>();
        if (i >= slots_.size()) {
            return nullptr;
        }
        Slot& s = slots_[i];
        if (!s.instance && s.make) {
            auto make = s.make;
            s.make = nullptr;
            void* made = make(*this);
            slots_[i].instance = made;
        }
        return static_cast<I*>(slots_[i].instance);
    }

    engine::World* GetWorld() const { return world_; }

  private:
    struct Slot {
        void* instance = nullptr;
        void* (*make)(InjectionBinder&) = nullptr;
    };
    Slot& SlotFor(size_t index) {
        if (index >= slots_.size()) {
            slots_.resize(index + 1);
        }
        return slots_[index];
    }

    engine::World* world_;
    std::vector<Slot> slots_;
    std::vector<std::shared_ptr<void>> owned_; // creation order; freed newest first
};

// Implementations bound by name in the binding table; a subsystem registers its own from the
// registration function its module's RegisterTypes calls:
//   app::InjectionRegistry::Register<ILocalization, LocalizationManager>("LocalizationManager");
class InjectionRegistry {
  public:
    using BindFn = void (*)(InjectionBinder&);
    template <typename I, typename Impl> static bool Register(std::string_view name) {
        Binders()[std::string(name)] = +[](InjectionBinder& b) { b.Bind<I, Impl>(); };
        return true;
    }
    static BindFn Find(std::string_view name);

  private:
    static std::map<std::string, BindFn, std::less<>>& Binders();
};

} // namespace app
