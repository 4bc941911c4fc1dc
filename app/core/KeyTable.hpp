#pragma once
// A value per event key, found by the key's dense slot (no hashing, no text). Values have stable
// addresses: adding a key never moves the values of other keys.
#include "app/core/EventKey.hpp"

#include <deque>

namespace app {

template <typename T> class KeyTable {
  public:
    T* Find(EventKey key) {
        int32_t slot = key.Slot();
        return slot >= 0 && static_cast<size_t>(slot) < values_.size()
                   ? &values_[static_cast<size_t>(slot)]
                   : nullptr;
    }
    const T* Find(EventKey key) const { return const_cast<KeyTable*>(this)->Find(key); }
    // The key's value, created on first use; null for a key outside the enumeration.
    T* At(EventKey key) {
        int32_t slot = key.Slot();
        if (slot < 0) {
            return nullptr;
        }
        if (static_cast<size_t>(slot) >= values_.size()) {
            values_.resize(static_cast<size_t>(slot) + 1);
        }
        return &values_[static_cast<size_t>(slot)];
    }

  private:
    std::deque<T> values_;
};

} // namespace app
