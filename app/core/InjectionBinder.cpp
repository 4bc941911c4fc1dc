/*
 * Holds the parts of the container that need no template: slot numbering, teardown order and the
 * table of implementations by name.
 */
#include "app/core/InjectionBinder.hpp"

namespace app {

namespace detail {
size_t NextInjectionSlot() {
    static size_t next = 0;
    return next++;
}
} // namespace detail

InjectionBinder::~InjectionBinder() {
    // Popped one by one because a vector's own destructor promises no order; an object that
    // fetched its dependencies while being constructed was stored after them, so it goes before
    // them.
    while (!owned_.empty()) {
        owned_.pop_back();
    }
}

InjectionRegistry::BindFn InjectionRegistry::Find(std::string_view name) {
    auto& binders = Binders();
    auto it = binders.find(name);
    return it == binders.end() ? nullptr : it->second;
}

std::map<std::string, InjectionRegistry::BindFn, std::less<>>& InjectionRegistry::Binders() {
    // Built on first use, so a registration made during static initialisation still finds a live
    // map.
    static std::map<std::string, InjectionRegistry::BindFn, std::less<>> binders;
    return binders;
}

} // namespace app
