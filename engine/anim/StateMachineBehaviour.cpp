/*
 * Keeps the table of factories by name that Register fills and Create reads.
 */
#include "engine/anim/StateMachineBehaviour.hpp"

#include <map>

namespace engine {
namespace {
std::map<std::string, StateMachineBehaviour::Factory, std::less<>>& Factories() {
    // A local static exists by the first Register, even one run during static initialisation.
    static std::map<std::string, StateMachineBehaviour::Factory, std::less<>> factories;
    return factories;
}
} // namespace

bool StateMachineBehaviour::Register(std::string name, Factory factory) {
    Factories()[std::move(name)] = std::move(factory);
    return true;
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(std::string_view name) {
    // An unknown name gives null.
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

} // namespace engine
