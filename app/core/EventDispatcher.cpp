#include "app/core/EventDispatcher.hpp"

#include "app/core/CommandBinder.hpp"

#include <algorithm>

namespace app {

void EventDispatcher::Dispatch(const EventRecord& record) {
    if (commands_) {
        commands_->ReactTo(record);
    }
    List* list = lists_.Find(record.key);
    if (!list) {
        return;
    }
    // NOTE: indices, not iterators: listeners may add to this list while it is walked, and only
    // the entries that were there when the walk began are called.
    const size_t count = list->entries.size();
    ++list->depth;
    for (size_t i = 0; i < count; ++i) {
        const Listener& entry = list->entries[i];
        if (entry.Empty()) {
            continue;
        }
        if (!entry.TargetAlive()) {
            list->entries[i] = Listener();
            list->holes = true;
            continue;
        }
        // NOTE: the thunk copies the method out before calling it, so the entry may move
        // (the list grows) while the listener runs.
        entry.invoke_(entry.target_, entry.method_, record);
    }
    if (--list->depth == 0 && list->holes) {
        Compact(*list);
    }
}

void EventDispatcher::AddListener(EventKey key, Listener listener) {
    if (listener.Empty()) {
        return;
    }
    List* list = lists_.At(key);
    if (!list) {
        return;
    }
    auto it = std::find(list->entries.begin(), list->entries.end(), listener);
    if (it != list->entries.end()) {
        if (it->TargetAlive()) {
            return;
        }
        // NOTE: a new component can sit where a destroyed one was; its listener is a new one.
        *it = Listener();
        list->holes = true;
    }
    list->entries.push_back(std::move(listener));
    if (list->depth == 0 && list->holes) {
        Compact(*list);
    }
}

void EventDispatcher::RemoveListener(EventKey key, const Listener& listener) {
    List* list = lists_.Find(key);
    if (!list || listener.Empty()) {
        return;
    }
    auto it = std::find(list->entries.begin(), list->entries.end(), listener);
    if (it == list->entries.end()) {
        return;
    }
    if (list->depth > 0) {
        *it = Listener();
        list->holes = true;
    } else {
        list->entries.erase(it);
    }
}

bool EventDispatcher::HasListener(EventKey key, const Listener& listener) const {
    const List* list = lists_.Find(key);
    if (!list || listener.Empty()) {
        return false;
    }
    auto it = std::find(list->entries.begin(), list->entries.end(), listener);
    return it != list->entries.end() && it->TargetAlive();
}

int EventDispatcher::ListenerCount(EventKey key) const {
    const List* list = lists_.Find(key);
    if (!list) {
        return 0;
    }
    return static_cast<int>(
        std::count_if(list->entries.begin(), list->entries.end(),
                      [](const Listener& l) { return !l.Empty() && l.TargetAlive(); }));
}

void EventDispatcher::Compact(List& list) {
    std::erase_if(list.entries, [](const Listener& l) { return l.Empty() || !l.TargetAlive(); });
    list.holes = false;
}

} // namespace app
