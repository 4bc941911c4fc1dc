#pragma once
// The object an event carries: any copyable value (a bool, an EventGlobal, a model, a pointer or
// handle to a component, a shared texture...) or nothing. Read back by type: Get<T>() answers
// the value when it is a T, or the object a stored T*, engine::Ref<T> or std::shared_ptr<T>
// points to; any other type, a stale handle or no payload answers null. Small values live
// inline; an empty payload costs nothing.
//
// NOTE: the payload is the event's one object; a listener that changes it changes it for the
// listeners and commands after it, as with a shared model.
#include "engine/scene/Ref.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace app {

namespace detail {

template <typename T> struct TypeTagOf { static constexpr char tag = 0; };
template <typename T> constexpr const void* TypeTag() {
    return &TypeTagOf<std::remove_cv_t<T>>::tag;
}

// What a pointer-like payload points to.
template <typename T> struct Pointee { using type = void; };
template <typename T> struct Pointee<T*> {
    using type = T;
    static void* Get(const T* const& p) { return const_cast<std::remove_cv_t<T>*>(p); }
};
template <typename T> struct Pointee<engine::Ref<T>> {
    using type = T;
    static void* Get(const engine::Ref<T>& r) { return const_cast<std::remove_cv_t<T>*>(r.Get()); }
};
template <typename T> struct Pointee<std::shared_ptr<T>> {
    using type = T;
    static void* Get(const std::shared_ptr<T>& p) {
        return const_cast<std::remove_cv_t<T>*>(p.get());
    }
};

} // namespace detail

class Payload {
  public:
    Payload() noexcept = default;

    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, Payload>) Payload(T&& value) {
        Emplace<std::decay_t<T>>(std::forward<T>(value));
    }

    Payload(const Payload& other) {
        if (other.ops_) {
            other.ops_->copy(Storage(), other.Storage());
            ops_ = other.ops_;
        }
    }
    Payload(Payload&& other) noexcept {
        if (other.ops_) {
            other.ops_->move(Storage(), other.Storage());
            ops_ = std::exchange(other.ops_, nullptr);
        }
    }
    Payload& operator=(const Payload& other) {
        if (this != &other) {
            Payload copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Payload& operator=(Payload&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) {
                other.ops_->move(Storage(), other.Storage());
                ops_ = std::exchange(other.ops_, nullptr);
            }
        }
        return *this;
    }
    ~Payload() { Reset(); }

    bool HasValue() const { return ops_ != nullptr; }
    explicit operator bool() const { return HasValue(); }

    // True when the payload holds exactly a T.
    template <typename T> bool Is() const { return ops_ && ops_->tag == detail::TypeTag<T>(); }

    template <typename T> T* Get() const {
        if (!ops_) {
            return nullptr;
        }
        if (ops_->tag == detail::TypeTag<T>()) {
            return static_cast<T*>(ops_->object(Storage()));
        }
        if (ops_->pointeeTag == detail::TypeTag<T>()) {
            return static_cast<T*>(ops_->pointee(Storage()));
        }
        return nullptr;
    }

    void Reset() noexcept {
        if (ops_) {
            ops_->destroy(Storage());
            ops_ = nullptr;
        }
    }

  private:
    static constexpr std::size_t InlineSize = 32;

    struct Ops {
        const void* tag;
        const void* pointeeTag;
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src) noexcept;
        void (*destroy)(void* self) noexcept;
        void* (*object)(const void* self);
        void* (*pointee)(const void* self);
    };

    template <typename T>
    static constexpr bool FitsInline =
        sizeof(T) <= InlineSize &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

    template <typename T> struct InlineOps {
        static T& Self(const void* s) {
            return *std::launder(static_cast<T*>(const_cast<void*>(s)));
        }
        static void Copy(void* d, const void* s) { ::new (d) T(Self(s)); }
        static void Move(void* d, void* s) noexcept {
            ::new (d) T(std::move(Self(s)));
            Self(s).~T();
        }
        static void Destroy(void* s) noexcept { Self(s).~T(); }
        static void* Object(const void* s) { return &Self(s); }
    };

    template <typename T> struct HeapOps {
        static T*& Ptr(const void* s) { return *static_cast<T**>(const_cast<void*>(s)); }
        static void Copy(void* d, const void* s) { ::new (d) T*(new T(*Ptr(s))); }
        static void Move(void* d, void* s) noexcept {
            ::new (d) T*(std::exchange(Ptr(s), nullptr));
        }
        static void Destroy(void* s) noexcept { delete Ptr(s); }
        static void* Object(const void* s) { return Ptr(s); }
    };

    template <typename T> static void* PointeeOf(const void* self) {
        using P = detail::Pointee<T>;
        if constexpr (std::is_void_v<typename P::type>) {
            (void)self;
            return nullptr;
        } else {
            using Store = std::conditional_t<FitsInline<T>, InlineOps<T>, HeapOps<T>>;
            return P::Get(*static_cast<T*>(Store::Object(self)));
        }
    }

    template <typename T> static const Ops* OpsFor() {
        using Store = std::conditional_t<FitsInline<T>, InlineOps<T>, HeapOps<T>>;
        using P = typename detail::Pointee<T>::type;
        static constexpr Ops ops{
            detail::TypeTag<T>(), std::is_void_v<P> ? nullptr : detail::TypeTag<P>(),
            &Store::Copy,         &Store::Move,
            &Store::Destroy,      &Store::Object,
            &PointeeOf<T>};
        return &ops;
    }

    template <typename T, typename... Args> void Emplace(Args&&... args) {
        static_assert(std::is_copy_constructible_v<T>, "a payload must be copyable");
        if constexpr (FitsInline<T>) {
            ::new (Storage()) T(std::forward<Args>(args)...);
        } else {
            ::new (Storage()) T*(new T(std::forward<Args>(args)...));
        }
        ops_ = OpsFor<T>();
    }

    void* Storage() const { return const_cast<unsigned char*>(buffer_); }

    alignas(std::max_align_t) unsigned char buffer_[InlineSize];
    const Ops* ops_ = nullptr;
};

} // namespace app
