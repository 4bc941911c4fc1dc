#pragma once
// An object template: a tree of objects with components, read from JSON and checked when loaded
// (types, fields, references, assets), so making copies of it cannot fail. Immutable once loaded;
// it keeps the assets its fields refer to.
//
//   {"name": "Panel", "active": true, "tag": "Untagged", "layer": 0,
//    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//    "components": [{"type": "RectTransform", "enabled": true, "fields": {"sizeDelta": [100,
//    50]}}], "children": [ ...the same shape... ]}
// A component marked "optional": true whose type this build does not have is left out with a
// warning instead of failing the load (its fields are not read).
#include "engine/base/Math.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

class ObjectTemplate {
  public:
    using AssetTag = void;

    struct ComponentNode {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        std::vector<FieldSetter> setters; // in the order the file gives the fields
    };
    struct Node {
        std::string name;
        int parent = -1; // index into Nodes(), -1 for the root
        bool active = true;
        std::string tag = "Untagged";
        int layer = 0;
        Vec3 position{};
        Quat rotation{};
        Vec3 scale{1, 1, 1};
        std::vector<ComponentNode> components;
    };

    // The root object's name, which copies keep.
    const std::string& Name() const { return nodes_.front().name; }
    const std::string& ResourcePath() const { return resourcePath_; }
    const std::filesystem::path& File() const { return file_; }
    // Depth first, the root first; a node's children follow it in order.
    const std::vector<Node>& Nodes() const { return nodes_; }
    // The optional component types that were left out, once per place in the file.
    const std::vector<std::string>& MissingTypes() const { return missing_; }

  private:
    friend class TemplateReader;

    std::string resourcePath_;
    std::filesystem::path file_;
    std::vector<Node> nodes_;
    std::vector<std::string> missing_;
    std::vector<std::shared_ptr<void>> assets_;
};

// Makes a copy as a root object, or under `parent` keeping the template's local pose. Components
// get their fields before Awake runs. Returns the copy's root.
SceneObject* Instantiate(World& world, const ObjectTemplate& objectTemplate,
                         SceneObject* parent = nullptr);
// The same, with the root placed at a world position and rotation.
SceneObject* Instantiate(World& world, const ObjectTemplate& objectTemplate, Vec3 position,
                         Quat rotation, SceneObject* parent = nullptr);

} // namespace engine
