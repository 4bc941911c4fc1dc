#pragma once
// A list of listeners a widget calls (a button's click, a toggle's or a field's value change).
// Invoke walks the listeners there were when it began: listeners added during a call wait for the
// next one, listeners removed during a call are skipped (and dropped once the outermost call
// ends). A listener given an owner is skipped once the owner is gone. Invoking copies nothing.
#include "engine/scene/Component.hpp"

#include <algorithm>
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
        for (auto& e : entries_) {
            if (e->id == id) {
                e->removed = true;
            }
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) {
            e->removed = true;
        }
        Compact();
    }
    int ListenerCount() const {
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [](const auto& e) { return !e->removed; }));
    }

    void Invoke(Args... args) {
        struct Walk {
            UIEvent& event;
            explicit Walk(UIEvent& e) : event(e) { ++event.walking_; }
            ~Walk() {
                --event.walking_;
                event.Compact();
            }
        } walk(*this);
        // NOTE: entries live apart from the list, so one stays put while a listener adds more.
        for (size_t i = 0, n = entries_.size(); i < n; ++i) {
            Entry& e = *entries_[i];
            if (e.removed || (e.owner && !e.owner->alive)) {
                continue;
            }
            e.fn(args...);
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

    // Removed entries stay until no walk is under way.
    void Compact() {
        if (walking_ == 0) {
            std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
        }
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 0;
    int walking_ = 0;
};

} // namespace engine
