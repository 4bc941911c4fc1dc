/*
 * Holds one object's state and the templates that search its components. Searches run over
 * components_ in the order of adding, skip destroyed entries and match with dynamic_cast, so
 * asking for a base class also finds derived ones. The wider searches build on this by going down
 * children_ or up parent_. Ownership goes one way: an object owns its components, while the links
 * to parent and children are plain pointers. The life token is what Ref handles share to learn
 * that the object is gone.
 */
#pragma once
// A node of the scene: name, tag, layer, active flag, parent, ordered children, a transform and
// components. Created and owned by the World; application code holds pointers for the moment
// and Ref<SceneObject> across frames.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Transform.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

class SceneObject {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    // Its components, children and transform point back at this object's address, so it cannot be
    // copied.
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& GetWorld() const { return world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    // Cached, not computed: true when this object and its ancestors are switched on, as last
    // worked out by UpdateActiveInHierarchy.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Reads the same token that Ref handles check, so both change their answer at the same moment.
    bool Destroyed() const { return !life_->alive; }
    bool MarkedForDestroy() const { return markedForDestroy_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    SceneObject* Parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else keeps the local pose. Null makes it a
    // root.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // This is the live list: reparenting or reordering changes it, so copy it before a loop that
    // may do either.
    const std::vector<SceneObject*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* Child(int index) const;
    // Direct or deeper child by path "a/b/c"; inactive children included.
    SceneObject* FindChild(std::string_view path) const;
    // Position in the parent's list, or among the world's roots for an object without a parent.
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const SceneObject& ancestor) const;

    template <typename T, typename... Args> T* AddComponent(Args&&... args);
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;
    // Unlike the searches below, this list may include components already destroyed.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Adds an already-constructed component (templates use this).
    Component* AddComponentObject(std::unique_ptr<Component> component, const TypeInfo* type);

    const std::shared_ptr<LifeToken>& Life() const { return life_; }

  private:
    friend class World;

    void UpdateActiveInHierarchy(bool parentActive);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    // The object's own switch; it survives the parent being turned off and on again.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool markedForDestroy_ = false;
    bool keepAcrossLoads_ = false;
    bool constructing_ = false; // a template is still filling it in: no lifecycle calls yet
    // Only binds a reference to this object, so it is fine that the members below are not yet
    // constructed.
    Transform transform_{*this};
    SceneObject* parent_ = nullptr;
    // Not owned. The order is the sibling order, and also the order in which searches visit
    // children.
    std::vector<SceneObject*> children_;
    // Held by pointer, so a component keeps its address when the vector grows.
    std::vector<std::unique_ptr<Component>> components_;
    // Shared with handles, so the token can outlive the object and still answer for it.
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    uint32_t worldIndex_ = 0;
};

template <typename T> T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (!c->Destroyed()) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
    }
    return nullptr;
}

template <typename T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (!c->Destroyed()) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
    }
    return out;
}

// Depth first: an object's own components come before its children's, and a child's whole subtree
// before the next sibling. Unless inactive ones are included, an inactive object ends the search
// for its whole subtree, since nothing below it can be active.
template <typename T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) {
        return;
    }
    for (const auto& c : components_) {
        if (!c->Destroyed()) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) {
                    return;
                }
            }
        }
    }
    for (SceneObject* child : children_) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        // The nested call returns nothing, so a filled list is the sign that it found a match and
        // the siblings can be skipped.
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <typename T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

// Starts with this object, then climbs. Active state is not checked.
template <typename T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (T* t = o->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

// The component's constructor runs before it is attached; object_ is set only in
// AddComponentObject. The null type makes that function look the type up in the registry.
template <typename T, typename... Args> T* SceneObject::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    AddComponentObject(std::move(owned), nullptr);
    return raw;
}

// Defined here because it needs the complete SceneObject. It relies on object_, so a component
// must not call it from its own constructor.
template <typename T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

} // namespace engine
