#pragma once
// The application's event bus: synchronous dispatch by key to the commands bound to the key
// (first) and then to the listeners registered for it, in registration order. Owned by the
// context; main thread only.
//
//   dispatcher->AddListener(EventGlobal::E_ClearEasyARTargets, this,
//   &EasyARMarkerTargetView::Clear); dispatcher->Dispatch(EventGlobal::E_Flash, true);
//
// A listener is a method of a target object, taking the event record or nothing, or a plain
// function; it is identified by (target, method) for removal and HasListener. A listener whose
// target is a component is skipped once that component is destroyed.
//
// Each dispatch walks the listener list as it stood when the dispatch began: a listener removed
// meanwhile is skipped, one added meanwhile waits for the next dispatch. An event raised from a
// listener or a command is handled completely before the outer dispatch goes on. A dispatch
// without payload allocates nothing.
#include "app/core/EventKey.hpp"
#include "app/core/KeyTable.hpp"
#include "app/core/Payload.hpp"
#include "engine/scene/Ref.hpp"

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace app {

// What a listener or a command receives.
struct EventRecord {
    EventKey key;
    Payload data;
};

class Listener {
  public:
    Listener() = default;

    // A method of `target`: void (C::*)(const EventRecord&) or void (C::*)().
    template <typename T, typename M>
    requires std::is_member_function_pointer_v<M> Listener(T* target, M method) {
        Set<T, M>(target, method);
        invoke_ = &InvokeMethod<typename MethodClass<M>::type, M>;
    }
    // The same listener with the method fixed at compile time: one call less per dispatch.
    // It is the same listener as Listener(target, Method) for removal and HasListener.
    template <auto Method, typename T> static Listener Bind(T* target) {
        Listener l;
        l.Set<T, decltype(Method)>(target, Method);
        l.invoke_ = &InvokeBound<typename MethodClass<decltype(Method)>::type, Method>;
        return l;
    }
    Listener(void (*function)(const EventRecord&)) {
        std::memcpy(method_, &function, sizeof(function));
        invoke_ = &InvokeFunction<const EventRecord&>;
    }
    Listener(void (*function)()) {
        std::memcpy(method_, &function, sizeof(function));
        invoke_ = &InvokeFunction<>;
    }

    bool Empty() const { return invoke_ == nullptr; }
    // Same target and same method (or the same function).
    bool operator==(const Listener& o) const {
        return target_ == o.target_ && std::memcmp(method_, o.method_, sizeof(method_)) == 0;
    }
    // False once the target component is destroyed.
    bool TargetAlive() const { return !life_ || life_->alive; }
    void Call(const EventRecord& record) const { invoke_(target_, method_, record); }

  private:
    friend class EventDispatcher;
    using Invoke = void (*)(void*, const unsigned char*, const EventRecord&);

    template <typename M> struct MethodClass;
    template <typename C, typename R, typename... A> struct MethodClass<R (C::*)(A...)> {
        using type = C;
    };

    template <typename T, typename M> void Set(T* target, M method) {
        using C = typename MethodClass<M>::type;
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
        static_assert(sizeof(M) <= sizeof(method_), "member pointer too large");
        static_assert(std::is_invocable_v<M, C*, const EventRecord&> || std::is_invocable_v<M, C*>,
                      "a listener takes the event record or nothing");
        C* self = target;
        target_ = self;
        std::memcpy(method_, &method, sizeof(M));
        if constexpr (requires { target->Life(); }) {
            if (target) {
                life_ = target->Life();
            }
        }
    }

    template <typename C, auto Method>
    static void InvokeBound(void* target, const unsigned char*, const EventRecord& r) {
        C* self = static_cast<C*>(target);
        if constexpr (std::is_invocable_v<decltype(Method), C*, const EventRecord&>) {
            (self->*Method)(r);
        } else {
            (void)r;
            (self->*Method)();
        }
    }
    template <typename C, typename M>
    static void InvokeMethod(void* target, const unsigned char* bytes, const EventRecord& r) {
        M method;
        std::memcpy(&method, bytes, sizeof(M));
        C* self = static_cast<C*>(target);
        if constexpr (std::is_invocable_v<M, C*, const EventRecord&>) {
            (self->*method)(r);
        } else {
            (self->*method)();
        }
    }
    template <typename... A>
    static void InvokeFunction(void*, const unsigned char* bytes, const EventRecord& r) {
        void (*function)(A...);
        std::memcpy(&function, bytes, sizeof(function));
        if constexpr (sizeof...(A) == 1) {
            function(r);
        } else {
            (void)r;
            function();
        }
    }

    void* target_ = nullptr;
    alignas(void*) unsigned char method_[16] = {};
    Invoke invoke_ = nullptr;
    std::shared_ptr<engine::LifeToken> life_;
};

class CommandBinder;

class EventDispatcher {
  public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void Dispatch(EventKey key) { Dispatch(EventRecord{key, {}}); }
    template <typename T> void Dispatch(EventKey key, T&& payload) {
        Dispatch(EventRecord{key, Payload(std::forward<T>(payload))});
    }
    void Dispatch(const EventRecord& record);

    // Adding a listener that is already registered for the key changes nothing.
    void AddListener(EventKey key, Listener listener);
    void RemoveListener(EventKey key, const Listener& listener);
    bool HasListener(EventKey key, const Listener& listener) const;

    template <typename T, typename M> void AddListener(EventKey key, T* target, M method) {
        AddListener(key, Listener(target, method));
    }
    template <typename T, typename M> void RemoveListener(EventKey key, T* target, M method) {
        RemoveListener(key, Listener(target, method));
    }
    template <typename T, typename M> bool HasListener(EventKey key, T* target, M method) const {
        return HasListener(key, Listener(target, method));
    }
    // The method fixed at compile time (the fastest form to call):
    //   dispatcher->AddListener<&UIHUDView::OnTargetLost>(EventGlobal::E_EasyARImageTargetLost,
    //   this);
    template <auto Method, typename T> void AddListener(EventKey key, T* target) {
        AddListener(key, Listener::Bind<Method>(target));
    }
    template <auto Method, typename T> void RemoveListener(EventKey key, T* target) {
        RemoveListener(key, Listener::Bind<Method>(target));
    }
    template <auto Method, typename T> bool HasListener(EventKey key, T* target) const {
        return HasListener(key, Listener::Bind<Method>(target));
    }

    // Listeners registered for the key, not counting removed or stale ones.
    int ListenerCount(EventKey key) const;

    // The binder whose commands start before the listeners are called.
    void SetCommandBinder(CommandBinder* binder) { commands_ = binder; }

  private:
    struct List {
        std::vector<Listener> entries; // removed entries are emptied, compacted when idle
        int depth = 0;                 // dispatches of this key in progress
        bool holes = false;
    };
    static void Compact(List& list);

    KeyTable<List> lists_;
    CommandBinder* commands_ = nullptr;
};

} // namespace app
