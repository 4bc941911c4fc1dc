#pragma once
// A page behaviour on an object with a row of children (a floor's tiles, a show's lamps), made as
// a page's template makes it: the object and its children first, then the behaviour with its
// fields set, then the end of construction, so the behaviour's first frame finds them all.
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <string>
#include <vector>

namespace pbtest {

template <typename Behaviour> struct BehaviourOnRow {
    // `count` children named <childName>0, <childName>1 ...; `dress(child, k)` gives each its
    // parts, `configure(behaviour)` sets the behaviour's fields.
    template <typename Dress, typename Configure>
    BehaviourOnRow(float dt, const char* name, const char* childName, int count, Dress dress,
                   Configure configure)
        : headless(dt) {
        root = world.CreateObjectUnderConstruction(name);
        for (int k = 0; k < count; ++k) {
            engine::SceneObject* child = world.CreateObject(childName + std::to_string(k), root);
            dress(*child, k);
            children.push_back(child);
        }
        behaviour = root->AddComponent<Behaviour>();
        configure(*behaviour);
        world.EndConstruction(root);
    }

    HeadlessWorld headless;
    engine::World& world = headless.world;
    engine::SceneObject* root = nullptr;
    Behaviour* behaviour = nullptr;
    std::vector<engine::SceneObject*> children;
};

} // namespace pbtest
