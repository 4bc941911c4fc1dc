#pragma once
// A list of listeners a widget calls (a button's click, a toggle's or a field's value change).
// Invoke walks a snapshot: listeners added during a call wait for the next one, listeners
// removed during a call are skipped. A listener given an owner is skipped once the owner is gone.
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <typename... Args> class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener fn) { return Add(std::move(fn), nullptr); }
    ListenerId AddListener(const Component& owner, Listener fn) {
        return Add(std::move(fn), owner.Life());
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(entries_, [id](const std::shared_ptr<Entry>& e) {
            if (e->id == id) {
                e->removed = true;
                return true;
            }
            return false;
        });
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) {
            e->removed = true;
        }
        entries_.clear();
    }
    int ListenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        if (entries_.empty()) {
            return;
        }
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->removed || (e->owner && !e->owner->alive)) {
                continue;
            }
            e->fn(args...);
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
        std::shared_ptr<LifeToken> owner;
        bool removed = false;
    };

    ListenerId Add(Listener fn, std::shared_ptr<LifeToken> owner) {
        ListenerId id = ++nextId_;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), std::move(owner)}));
        return id;
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 0;
};

} // namespace engine
