#pragma once
// A value per event key, found by the key's dense slot (no hashing, no text). Values have stable
// addresses: adding a key never moves the values of other keys.
#include "app/core/EventKey.hpp"

#include <memory>
#include <vector>

namespace app {

template <typename T> class KeyTable {
  public:
    T* Find(EventKey key) {
        auto slot = static_cast<size_t>(key.Slot()); // -1 wraps past every size
        return slot < values_.size() ? values_[slot].get() : nullptr;
    }
    const T* Find(EventKey key) const { return const_cast<KeyTable*>(this)->Find(key); }
    // The key's value, created on first use; null for a key outside the enumeration.
    T* At(EventKey key) {
        int32_t slot = key.Slot();
        if (slot < 0) {
            return nullptr;
        }
        auto index = static_cast<size_t>(slot);
        if (index >= values_.size()) {
            values_.resize(index + 1);
        }
        if (!values_[index]) {
            values_[index] = std::make_unique<T>();
        }
        return values_[index].get();
    }

  private:
    std::vector<std::unique_ptr<T>> values_;
};

} // namespace app
