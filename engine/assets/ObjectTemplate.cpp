/*
 * Turns a loaded template into live objects in a world. Both Instantiate overloads go through
 * Make, which builds the copy in passes: the objects with their local poses, then the components,
 * then the field setters, and last the end of construction, which wakes the copy. Objects and
 * components are found by node index in a Copy that lives only for that call, so a setter can
 * refer to any part of the tree, whatever its place in the file.
 */
#include "engine/assets/ObjectTemplate.hpp"

#include "engine/base/Assert.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <optional>

namespace engine {
namespace {

// The objects and components of one copy, by template node, for references to resolve against.
class Copy final : public InstanceContext {
  public:
    // Object slots start null and component lists empty; lookups are unchecked and good only once
    // Make has filled that part.
    explicit Copy(size_t nodes) : objects(nodes), components(nodes) {}
    SceneObject* ObjectAt(int node) const override { return objects[node]; }
    Component* ComponentAt(int node, int index) const override { return components[node][index]; }

    std::vector<SceneObject*> objects;
    std::vector<std::vector<Component*>> components;
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

SceneObject* Make(World& world, const ObjectTemplate& t, SceneObject* parent,
                  std::optional<Pose> pose) {
    PB_ASSERT(!parent || !parent->Destroyed(), "a copy made under a destroyed object");
    const auto& nodes = t.Nodes();
    Copy copy(nodes.size());
    // Objects first, so that components can refer to any of them.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ObjectTemplate::Node& n = nodes[i];
        // A parent comes before its children in Nodes(), so its object already exists: a node with
        // parent 1 goes under objects[1], and the root with parent -1 under the caller's parent,
        // which may be null.
        SceneObject* o = world.CreateObjectUnderConstruction(
            n.name, n.parent < 0 ? parent : copy.objects[n.parent]);
        o->SetTag(n.tag);
        o->SetLayer(n.layer);
        Transform& tr = o->GetTransform();
        tr.localPosition = n.position;
        tr.localRotation = n.rotation;
        tr.localScale = n.scale;
        if (!n.active) {
            o->SetActive(false);
        }
        copy.objects[i] = o;
    }
    SceneObject* root = copy.objects.front();
    // Set after the root has its parent, this world pose replaces the template's local position
    // and rotation; the scale stays.
    if (pose) {
        root->GetTransform().SetPosition(pose->position);
        root->GetTransform().SetRotation(pose->rotation);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const ObjectTemplate::ComponentNode& c : nodes[i].components) {
            Component* added = copy.objects[i]->AddComponentObject(c.type->create(), c.type);
            added->SetEnabled(c.enabled);
            copy.components[i].push_back(added);
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t k = 0; k < nodes[i].components.size(); ++k) {
            for (const FieldSetter& set : nodes[i].components[k].setters) {
                set(*copy.components[i][k], copy);
            }
        }
    }
    // Awake and OnEnable run now, with every field in place.
    world.EndConstruction(root);
    return root;
}

} // namespace

SceneObject* Instantiate(World& world, const ObjectTemplate& objectTemplate, SceneObject* parent) {
    return Make(world, objectTemplate, parent, std::nullopt);
}

SceneObject* Instantiate(World& world, const ObjectTemplate& objectTemplate, Vec3 position,
                         Quat rotation, SceneObject* parent) {
    return Make(world, objectTemplate, parent, Pose{position, rotation});
}

} // namespace engine
