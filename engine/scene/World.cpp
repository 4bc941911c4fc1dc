/*
 * Drives the life of objects and components: creation, hooks, frames, scene changes and teardown.
 * Adding a component or ending construction leads to RefreshComponent, which compares the
 * component's state with the hooks already called and runs what is missing. Destruction has two
 * stages: hooks run and slots in components_ become null at once, then CompactLists frees the
 * memory and closes the gaps at the end of the frame or during a scene load. Hooks may therefore
 * add or destroy components while Step walks the list by index.
 */
#include "engine/scene/World.hpp"

#include "engine/base/Assert.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <algorithm>

namespace engine {
namespace {
// Set by the constructor and cleared last in the destructor, so hooks that run during teardown
// still reach the world through Current().
World* current = nullptr;
}

World::World() {
    PB_ASSERT(current == nullptr, "one world at a time");
    current = this;
}

World::~World() {
    // Hooks run for every object still alive, so components can release what they hold.
    // NOTE: removal hooks may create objects (a screen that opens the next one when it goes);
    // those are destroyed too, a bounded number of rounds.
    shuttingDown_ = true;
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        // A copy, because DestroyNow erases from roots_. Roots that hooks create meanwhile are met
        // in the next round.
        std::vector<SceneObject*> roots = roots_;
        for (SceneObject* r : roots) {
            DestroyNow(r);
        }
    }
    // Objects are freed while the services still exist. Those left after the eighth round go here
    // without their destroy hooks.
    objects_.clear();
    // NOTE: newest first, so a service outlives the services that took it in their constructor.
    while (!services_.empty()) {
        // Popped one by one because vector::clear promises no order of destruction.
        services_.pop_back();
    }
    current = nullptr;
}

World* World::Current() {
    return current;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* obj = owned.get();
    obj->worldIndex_ = static_cast<uint32_t>(objects_.size());
    objects_.push_back(std::move(owned));
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        // A child made under an inactive parent starts inactive, so components added to it get no
        // Awake until it becomes active.
        obj->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(obj);
    }
    ObjectMayBeFindable();
    return obj;
}

SceneObject* World::Find(std::string_view name) const {
    // Scans in creation order, so of two objects with the same name the older one is found. Slots
    // can be null while CompactLists is freeing and shifting them.
    for (const auto& o : objects_) {
        if (o && !o->Destroyed() && o->activeInHierarchy_ && !o->constructing_ &&
            o->name_ == name) {
            return o.get();
        }
    }
    return nullptr;
}

SceneObject* World::FindIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o && !o->Destroyed() && !o->constructing_ && o->name_ == name) {
            return o.get();
        }
    }
    return nullptr;
}

void World::AttachRoot(SceneObject* object, int index) {
    // Any index out of range, such as the default -1, appends. With three roots, index 3 also
    // lands at the end.
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(object);
    } else {
        roots_.insert(roots_.begin() + index, object);
    }
}

void World::DetachRoot(SceneObject* object) {
    std::erase(roots_, object);
}

void World::OnComponentAdded(Component* component) {
    // Registered before its hooks run: an Awake that destroys the component needs a valid
    // worldIndex_ to clear the right slot.
    component->worldIndex_ = static_cast<uint32_t>(components_.size());
    components_.push_back(component);
    RefreshComponent(component);
}

// Can be called again at any time: the flags record which hooks have run and are set before the
// hook is called, so a nested call from inside a hook does not repeat it. A disabled component on
// an active object gets Awake, but neither OnEnable nor a place in pendingStart_.
void World::RefreshComponent(Component* c) {
    SceneObject& obj = *c->object_;
    if (c->Destroyed() || obj.constructing_) {
        return;
    }
    bool objectActive = obj.activeInHierarchy_;
    if (objectActive && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off, and then OnEnable
        // must not follow.
        if (c->Destroyed() || !obj.activeInHierarchy_) {
            return;
        }
    }
    // Worked out after Awake, which may have changed enabled_. The destroy mark counts as a wish
    // to be off, so a component being destroyed is not enabled again.
    bool want = obj.activeInHierarchy_ && c->enabled_ && !c->markedForDestroy_;
    if (want && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        // pendingStart_ on the component keeps it from being queued twice when it is switched off
        // and on before its first Start.
        if (!c->started_ && !c->pendingStart_) {
            c->pendingStart_ = true;
            pendingStart_.push_back(c);
        }
        c->OnEnable();
    } else if (!want && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

void World::EndConstruction(SceneObject* root) {
    ObjectMayBeFindable();
    std::vector<SceneObject*> order{root};
    for (size_t i = 0; i < order.size(); ++i) {
        // The flags of the whole tree are cleared before the first hook runs, so an Awake can
        // already find the other objects of the template by name.
        order[i]->constructing_ = false;
        for (SceneObject* c : order[i]->children_) {
            order.push_back(c);
        }
    }
    for (SceneObject* o : order) {
        // Indexed with the size read each turn, because Awake may add components to this object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            RefreshComponent(o->components_[i].get());
        }
    }
}

void World::Destroy(SceneObject* object, float delay) {
    if (!object || object->Destroyed()) {
        return;
    }
    // An object with a delay stays unmarked until it is due. A negative delay counts as zero.
    if (delay <= 0) {
        object->markedForDestroy_ = true;
    }
    pendingDestroy_.push_back({Ref<SceneObject>(object), {}, time_.time + std::max(delay, 0.0f)});
}

void World::Destroy(Component* component, float delay) {
    if (!component || component->Destroyed()) {
        return;
    }
    // Unlike an object, the component is not marked here; DestroyComponentNow does that. At time
    // 10 a delay of 2.5 gives 12.5, and the component goes at the end of the first frame whose
    // clock reaches that.
    pendingDestroy_.push_back({{}, Ref<Component>(component), time_.time + std::max(delay, 0.0f)});
}

void World::DestroyImmediate(SceneObject* object) {
    if (object && !object->Destroyed()) {
        DestroyNow(object);
    }
}

void World::DestroyImmediate(Component* component) {
    if (component && !component->Destroyed()) {
        DestroyComponentNow(component);
    }
}

void World::KeepAcrossLoads(SceneObject* object) {
    if (!object) {
        return;
    }
    // DoLoadScene looks at the flag on roots alone, so keeping a child means keeping its whole
    // tree.
    while (object->parent_) {
        object = object->parent_;
    }
    object->keepAcrossLoads_ = true;
}

void World::DeactivateForDestroy(SceneObject* object) {
    // Disable hooks first, for the whole subtree, as if it were deactivated.
    if (object->activeInHierarchy_) {
        bool self = object->activeSelf_;
        object->activeSelf_ = false;
        object->UpdateActiveInHierarchy(object->parent_ ? object->parent_->activeInHierarchy_
                                                        : true);
        // The object's own flag is put back after the disable hooks, so being destroyed does not
        // change what activeSelf_ says.
        object->activeSelf_ = self;
    }
}

void World::DestroyNow(SceneObject* object) {
    if (object->Destroyed()) {
        return;
    }
    object->markedForDestroy_ = true;
    DeactivateForDestroy(object);
    // Collect the subtree after the disable hooks, which may have changed it.
    std::vector<SceneObject*> order{object};
    // Breadth first, so a parent's OnDestroy runs before those of its children.
    for (size_t i = 0; i < order.size(); ++i) {
        for (SceneObject* c : order[i]->children_) {
            order.push_back(c);
        }
    }
    for (SceneObject* o : order) {
        o->markedForDestroy_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->Destroyed()) {
                bool awoken = c->awoken_;
                ++c->activeEpoch_;
                // OnDestroy pairs with Awake: a component that was never awoken gets neither.
                if (awoken) {
                    c->OnDestroy();
                }
                c->life_->alive = false;
                // Set to null rather than erased, so loops in progress keep their position and the
                // other components' worldIndex_ stays right.
                components_[c->worldIndex_] = nullptr;
            }
        }
    }
    if (object->parent_) {
        std::erase(object->parent_->children_, object);
        object->parent_ = nullptr;
    } else {
        DetachRoot(object);
    }
    // Objects stop being alive after the hooks of the whole subtree have run, so a child's
    // OnDestroy still meets a living parent.
    for (SceneObject* o : order) {
        o->life_->alive = false;
    }
    // NOTE: memory is freed at the end of the frame, so a caller further up the stack that still
    // holds a raw pointer (an Update that destroyed its own object) stays valid until it returns.
    listsDirty_ = true;
}

void World::DestroyComponentNow(Component* c) {
    c->markedForDestroy_ = true;
    // With the mark set, this refresh runs OnDisable if the component was enabled, ahead of
    // OnDestroy. The component stays in its owner's list until CompactLists.
    RefreshComponent(c);
    ++c->activeEpoch_;
    if (c->awoken_) {
        c->OnDestroy();
    }
    c->life_->alive = false;
    components_[c->worldIndex_] = nullptr;
    listsDirty_ = true;
}

void World::RunDestruction() {
    // Destruction hooks can mark more objects; keep going until nothing due is left.
    for (size_t guard = 0; guard < 64; ++guard) {
        std::vector<PendingDestroy> due;
        auto keep = pendingDestroy_.begin();
        for (auto& p : pendingDestroy_) {
            if (p.at <= time_.time + 1e-9) {
                due.push_back(std::move(p));
            } else {
                *keep++ = std::move(p);
            }
        }
        // Due entries leave the list before any hook runs, because hooks may call Destroy and grow
        // it. What they add without delay carries the current time and is taken in the next round
        // of this same frame.
        pendingDestroy_.erase(keep, pendingDestroy_.end());
        if (due.empty()) {
            break;
        }
        for (auto& p : due) {
            if (SceneObject* o = p.object.Get()) {
                DestroyNow(o);
            } else if (Component* c = p.component.Get()) {
                DestroyComponentNow(c);
            }
        }
    }
    // Delayed entries that are now due in the future keep their objects unmarked.
}

void World::CompactLists() {
    if (!listsDirty_) {
        return;
    }
    // Cleared first, so a destruction set off while memory is being freed asks for another pass.
    listsDirty_ = false;
    size_t w = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (components_[i]) {
            // Closes gaps and keeps creation order: of the slots A, null, C, the last moves to
            // index 1 and its worldIndex_ follows.
            components_[i]->worldIndex_ = static_cast<uint32_t>(w);
            components_[w++] = components_[i];
        }
    }
    components_.resize(w);
    // Must come before the objects are freed below, since the test reads the components through
    // raw pointers.
    std::erase_if(pendingStart_, [](Component* c) { return c->Destroyed(); });
    // Components removed one at a time leave their owners' lists here.
    w = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i] && objects_[i]->Destroyed()) {
            objects_[i].reset();
        }
        if (objects_[i]) {
            auto& comps = objects_[i]->components_;
            std::erase_if(comps,
                          [](const std::unique_ptr<Component>& c) { return c->Destroyed(); });
            objects_[i]->worldIndex_ = static_cast<uint32_t>(w);
            // With no gap so far this moves a unique_ptr onto itself, which leaves it unchanged.
            objects_[w++] = std::move(objects_[i]);
        }
    }
    objects_.resize(w);
}

void World::RegisterScene(int index, SceneBuilder builder) {
    scenes_[index] = std::move(builder);
}

void World::LoadScene(int index) {
    if (inFrame_) {
        // A later request in the same frame replaces an earlier one.
        pendingScene_ = index;
    } else {
        DoLoadScene(index);
    }
}

void World::DoLoadScene(int index) {
    std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots) {
        if (!r->keepAcrossLoads_) {
            DestroyNow(r);
        }
    }
    CompactLists();
    // Set before the builder runs, so the builder sees the new index. An index without a builder
    // still becomes active and leaves just the kept objects.
    activeScene_ = index;
    auto it = scenes_.find(index);
    if (it != scenes_.end()) {
        it->second(*this);
    }
}

void World::BroadcastMessage(std::string_view name) {
    // The count is fixed at the start, so components added by a handler miss this message. A
    // disabled component on an active object does receive it.
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && !c->Destroyed() && c->object_->activeInHierarchy_ && c->type_) {
            if (const MethodInfo* m = c->type_->FindMethod(name)) {
                m->call(*c, {});
            }
        }
    }
}

void World::AddSystem(System* system) {
    // Only the pointer is stored: a system must be removed before it is deleted.
    systems_.push_back(system);
}

void World::RemoveSystem(System* system) {
    // Leaves a null instead of erasing, so a RunSystems loop in progress skips nobody. Step drops
    // the nulls at the end of the frame.
    std::replace(systems_.begin(), systems_.end(), system, static_cast<System*>(nullptr));
}

void World::RunSystems(FramePhase phase) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (System* s = systems_[i]) {
            s->RunPhase(phase);
        }
    }
}

void World::RunStarts() {
    // Components queued by a Start hook lie beyond n and wait for the next frame.
    size_t n = pendingStart_.size();
    std::vector<Component*>& later = startsLater_;
    later.clear();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        if (c->Destroyed() || c->started_) {
            continue;
        }
        if (!c->enabledCalled_) {
            // Its pendingStart_ flag stays set, so enabling it again does not add a second entry.
            later.push_back(c); // disabled again before its first frame: start when re-enabled
            continue;
        }
        c->started_ = true;
        c->pendingStart_ = false;
        c->Start();
    }
    for (size_t i = n; i < pendingStart_.size(); ++i) {
        later.push_back(pendingStart_[i]);
    }
    // NOTE: swapped, not moved, so both lists keep their capacity from frame to frame.
    pendingStart_.swap(later);
}

void World::Step(float dt) {
    PB_ASSERT(!inFrame_, "frames do not nest");
    inFrame_ = true;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    // A timeScale of 0 stops the fixed steps and the scaled clock, but Update and LateUpdate still
    // run.
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;

    RunSystems(FramePhase::Input);

    time_.fixedAccumulator += time_.deltaTime;
    // Takes whole steps and carries the rest over. If the step were 0.02, a frame of 0.05 would
    // run two and leave 0.01. The small tolerance keeps rounding from pushing a step into the next
    // frame.
    while (time_.fixedAccumulator + 1e-9 >= Time::FixedDeltaTime) {
        time_.fixedAccumulator -= Time::FixedDeltaTime;
        time_.fixedTime += Time::FixedDeltaTime;
        time_.inFixedStep = true;
        for (size_t i = 0, n = components_.size(); i < n; ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->enabledCalled_) {
                c->FixedUpdate();
            }
        }
        RunSystems(FramePhase::Physics);
        RunSystems(FramePhase::FixedStep);
        time_.inFixedStep = false;
    }

    // Comes after the fixed steps, so a component started here gets its first FixedUpdate in a
    // later frame, but its first Update in this one.
    RunStarts();
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabledCalled_) {
            c->Update();
        }
    }
    RunSystems(FramePhase::AfterUpdate);
    RunSystems(FramePhase::Animate);
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabledCalled_) {
            c->LateUpdate();
        }
    }
    RunSystems(FramePhase::Render);
    RunSystems(FramePhase::EndOfFrame);
    RunDestruction();
    CompactLists();
    std::erase(systems_, nullptr);
    // Cleared before the load, so a LoadScene called by the builder or by destroy hooks acts at
    // once.
    inFrame_ = false;
    if (pendingScene_ >= 0) {
        int scene = pendingScene_;
        pendingScene_ = -1;
        DoLoadScene(scene);
    }
}

void World::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        Step(dt);
    }
}

Service* World::ServiceSlot(std::type_index type) const {
    for (const auto& [t, s] : services_) {
        if (t == type) {
            return s.get();
        }
    }
    return nullptr;
}

void World::SetServiceSlot(std::type_index type, std::unique_ptr<Service> service) {
    for (auto& [t, s] : services_) {
        if (t == type) {
            // The old service is destroyed, and the new one takes over its place in the teardown
            // order.
            s = std::move(service);
            return;
        }
    }
    // GetService appends after the constructor has returned, so services which that constructor
    // asked for already stand earlier in the list and are destroyed later.
    services_.emplace_back(type, std::move(service));
}

} // namespace engine
