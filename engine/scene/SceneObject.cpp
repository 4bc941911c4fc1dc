/*
 * Keeps parent links, sibling order and the cached active state of scene objects in step as
 * objects are switched, moved and given components. An object is listed either in its parent's
 * children or among the world's roots, so reparenting and reordering take it out of one list
 * before putting it in the next. SetActive and SetParent both end in UpdateActiveInHierarchy,
 * which lets the world refresh the object's components and then carries the change down the tree.
 */
#include "engine/scene/SceneObject.hpp"

#include "engine/base/Assert.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
    name_ = std::move(name);
    world_.ObjectMayBeFindable();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || Destroyed()) {
        return;
    }
    activeSelf_ = active;
    // Under an inactive parent the result does not change, so only the object's own flag is stored
    // until the parent comes on.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // The children's flags derive from this one, so when it stays the same the whole subtree can
    // be skipped.
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    if (now) {
        world_.ObjectMayBeFindable();
    }
    // NOTE: hooks may add components or children, or destroy them; walk by index over what
    // existed when the change began.
    for (size_t i = 0, n = components_.size(); i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->Destroyed()) {
            if (!now) {
                // Counted up before the refresh, so whatever the refresh runs already sees the new
                // epoch.
                ++c->activeEpoch_;
            }
            world_.RefreshComponent(c);
        }
    }
    // NOTE: the children as they were, kept on the stack when they are few, so switching an
    // object with children on and off every few frames (effects, lamps) asks nothing of the heap.
    constexpr size_t Kept = 32;
    std::array<SceneObject*, Kept> kept;
    std::vector<SceneObject*> many;
    std::span<SceneObject* const> kids;
    if (children_.size() <= Kept) {
        std::copy(children_.begin(), children_.end(), kept.begin());
        kids = {kept.data(), children_.size()};
    } else {
        many = children_;
        kids = many;
    }
    for (SceneObject* child : kids) {
        // A hook may have moved or destroyed a child since the list was copied; such a child is
        // passed over. The check reads the child itself, so its memory must last until this loop
        // ends.
        if (child->parent_ == this && !child->Destroyed()) {
            // Passes the current member, not `now`, because a hook may have switched this object
            // again in the meantime.
            child->UpdateActiveInHierarchy(activeInHierarchy_);
        }
    }
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || Destroyed()) {
        return;
    }
    PB_ASSERT(!parent || !parent->IsChildOf(*this), "an object cannot become its own descendant");
    // The world pose is computed through the parent link, so it must be read before the link
    // changes.
    Vec3 pos = transform_.Position();
    Quat rot = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        world_.DetachRoot(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        world_.AttachRoot(this);
    }
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.LossyScale() : Vec3::One();
        // Turns world scale into local scale: 2 under a parent scaled 4 becomes 0.5. On an axis
        // where the parent's scale is 0 the world value is kept as it is, which avoids dividing by
        // zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    // The new parent may differ in active state from the old one, so the flag is worked out again
    // even though activeSelf_ did not change.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::Child(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

// Goes down one name per step and takes the first live child that matches, without going back to
// try a later sibling of the same name. An empty path gives null, not this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (SceneObject* c : node->children_) {
            if (c->name_ == part && !c->Destroyed()) {
                next = c;
                break;
            }
        }
        node = next;
    }
    return const_cast<SceneObject*>(node == this ? nullptr : node);
}

int SceneObject::SiblingIndex() const {
    // Needs a linear search, as no index is stored; an object missing from the list reads as 0.
    const auto& list = parent_ ? parent_->children_ : world_.RootObjects();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    if (parent_) {
        auto& list = parent_->children_;
        std::erase(list, this);
        // Clamped after the removal, so the index is the final position. Moving B last in A, B, C,
        // D asks for 4, which is clamped to 3, the end of the remaining three.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else {
        world_.DetachRoot(this);
        world_.AttachRoot(this, index);
    }
}

void SceneObject::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->ChildCount()
                            : static_cast<int>(world_.RootObjects().size()));
}

// The walk starts at the object itself, so an object counts as a child of itself.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// Takes ownership and links the component before telling the world, so code run from
// OnComponentAdded can already use its object and find it with GetComponent. With a null type the
// registry is searched by the component's dynamic type; an unregistered class leaves the type
// null.
Component* SceneObject::AddComponentObject(std::unique_ptr<Component> component,
                                           const TypeInfo* type) {
    PB_ASSERT(!Destroyed(), "component added to a destroyed object");
    Component* raw = component.get();
    raw->object_ = this;
    raw->type_ = type ? type : TypeRegistry::Find(typeid(*raw));
    components_.push_back(std::move(component));
    world_.OnComponentAdded(raw);
    return raw;
}

} // namespace engine
