/*
 * Keeps the table of component types and answers lookups by name or C++ type. Add creates an
 * entry, which the caller then fills in through the returned reference. Fields and methods are
 * searched for in the type itself and then through its bases, each looked up at the time of the
 * call, so a base may be registered later than the types derived from it.
 */
#include "engine/scene/TypeRegistry.hpp"

#include "engine/base/Assert.hpp"

#include <unordered_map>

namespace engine {
namespace {

// `types` owns the entries and the maps point into it. Each entry is allocated separately, so
// references from Add stay valid as the vector grows.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

// Created on first use, so registration from another file's static initializer finds it ready.
Registry& Get() {
    static Registry r;
    return r;
}

} // namespace

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create) {
    Registry& r = Get();
    PB_ASSERT(!r.byName.contains(name), "component type registered twice");
    // The name is copied, not moved, because it is still needed as the map key below.
    auto info = std::make_unique<TypeInfo>(TypeInfo{name, type, {}, std::move(create), {}, {}});
    TypeInfo* raw = info.get();
    r.types.push_back(std::move(info));
    r.byName[name] = raw;
    // emplace keeps an existing entry: a class added under a second name is still found by type as
    // the first.
    r.byType.emplace(type, raw);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = Get();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = Get();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const std::vector<std::unique_ptr<TypeInfo>>& TypeRegistry::All() {
    return Get().types;
}

// The type's own fields come first and so hide a base's field of the same name. Bases follow depth
// first in declared order; an unregistered one is skipped. The result points into the `fields`
// vector, so adding fields later can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields) {
        if (f.name == n) {
            return &f;
        }
    }
    for (auto b : bases) {
        if (const TypeInfo* base = TypeRegistry::Find(b)) {
            if (const FieldInfo* f = base->FindField(n)) {
                return f;
            }
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods) {
        if (m.name == n) {
            return &m;
        }
    }
    for (auto b : bases) {
        if (const TypeInfo* base = TypeRegistry::Find(b)) {
            if (const MethodInfo* m = base->FindMethod(n)) {
                return m;
            }
        }
    }
    return nullptr;
}

bool TypeInfo::IsA(std::type_index t) const {
    if (t == type || t == std::type_index(typeid(Component))) {
        return true;
    }
    for (auto b : bases) {
        // Compared before the lookup, so a declared base counts even when it is not registered
        // itself. Going further up needs its entry.
        if (b == t) {
            return true;
        }
        if (const TypeInfo* base = TypeRegistry::Find(b); base && base->IsA(t)) {
            return true;
        }
    }
    return false;
}

// True means that a method of that name was found and called, not that it accepted the argument. A
// component without type information gives false.
bool CallMethod(Component& component, std::string_view name, const MessageArg& arg) {
    const TypeInfo* type = component.Type();
    const MethodInfo* m = type ? type->FindMethod(name) : nullptr;
    if (!m) {
        return false;
    }
    m->call(component, arg);
    return true;
}

} // namespace engine
