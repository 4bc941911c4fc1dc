#pragma once
// Handles to scene objects and components that know when their target is gone. Anything kept
// across frames holds one of these and checks it at use; a stale handle reads as null.
#include "engine/base/LifeToken.hpp"

#include <memory>

namespace engine {

template <typename T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, std::shared_ptr<LifeToken> life) : target_(target), life_(std::move(life)) {}
    // Any object or component converts: it hands out its own token.
    template <typename U> Ref(U* target) requires requires(U* u) {
        u->Life();
    } : target_(target), life_(target ? target->Life() : nullptr) {
    }
    template <typename U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : target_(other.Raw()),
                                                                      life_(other.Token()) {}

    T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    T* Raw() const { return target_; }
    const std::shared_ptr<LifeToken>& Token() const { return life_; }

  private:
    T* target_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

} // namespace engine
