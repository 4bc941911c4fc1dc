#pragma once
// The application's binding table, one row per binding in the order the context makes them:
// services behind interfaces, events to command lists, views to mediators. Classes are named
// here and resolved when the context starts (CommandRegistry, MediationRegistry,
// InjectionRegistry); a class that is not linked in is left out of its row.
#include "app/core/EventKey.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace app {

enum BindingOption : unsigned { Sequence = 1u << 0, Pooled = 1u << 1, Once = 1u << 2 };

struct InjectionRow {
    enum class Where { AddCoreComponents, MapBindings };
    Where where;
    std::string_view interfaceName;
    std::string_view implementation;
    // Bound instead while the implementation is not linked in; empty for none.
    std::string_view fallback;
};

struct CommandRow {
    EventKey event;
    std::vector<std::string_view> commands;
    unsigned options;
};

struct MediationRow {
    std::string_view view;
    std::string_view mediator;
    // The command row this one follows.
    EventKey after;
};

std::span<const InjectionRow> InjectionRows();
std::span<const CommandRow> CommandRows();
std::span<const MediationRow> MediationRows();

// Classes the table names that are not written yet. Any other name that resolves to no class is
// a mistake the context warns about when it installs the table.
bool NotBuiltYet(std::string_view className);

} // namespace app
