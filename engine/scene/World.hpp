#pragma once
// The scene world: owns every scene object, runs one frame at a time in a fixed order, keeps the
// clock, the scenes and the engine services. One world exists at a time (World::Current()).
//
// Frame order: input systems; fixed steps (fixed updates, then Physics systems: trigger events,
// then FixedStep systems: routines waiting for a fixed update); Start of new components, then
// Update in creation order; AfterUpdate systems (routines); Animate systems (state machines,
// tweens); LateUpdate; Render systems; EndOfFrame systems (routines); destruction of marked
// objects; pending scene load.
#include "engine/base/Random.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Time.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FramePhase {
    Input,
    Physics,
    FixedStep,
    AfterUpdate,
    Animate,
    Render,
    EndOfFrame,
    Count
};

// A piece of the engine that takes part in the frame (input, routines, tweens, renderer...).
class System {
  public:
    virtual ~System() = default;
    virtual void RunPhase(FramePhase phase) = 0;
};

// Engine services owned by the world, one per type, created on first use. Those that reach the
// user's things (UserFolders, Config, the URL opener) are given by the program with SetService;
// made on first use they keep to themselves (temporary folders, no configuration, no launches).
class Service {
  public:
    virtual ~Service() = default;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // --- objects ---
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Like CreateObject, but the object stays under construction (no hooks, not found by name)
    // until EndConstruction on its root, so a template can fill it in first.
    SceneObject* CreateObjectUnderConstruction(std::string name, SceneObject* parent = nullptr) {
        SceneObject* object = CreateObject(std::move(name), parent);
        object->constructing_ = true;
        return object;
    }
    // Active objects only; an object marked for destruction is found until the frame ends.
    SceneObject* Find(std::string_view name) const;
    // Every object, active or not (tools and tests).
    SceneObject* FindIncludingInactive(std::string_view name) const;
    const std::vector<SceneObject*>& RootObjects() const { return roots_; }
    // Changes whenever an object may have become findable by name (made, activated, renamed,
    // finished by its template), so a search that found nothing need not run again before.
    uint64_t FindableVersion() const { return findableVersion_; }
    template <typename T> std::vector<T*> FindComponents(bool includeInactive = false) const;
    template <typename T> T* FindComponent(bool includeInactive = false) const;

    // Destruction at the end of the frame, or after `delay` seconds of scaled time.
    void Destroy(SceneObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Destruction now, with the disable and destroy hooks.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    void KeepAcrossLoads(SceneObject* object);

    // --- scenes ---
    using SceneBuilder = std::function<void(World&)>;
    void RegisterScene(int index, SceneBuilder builder);
    // Takes effect at the end of the current frame (at once when no frame is running): every
    // object not kept across loads is destroyed and the scene's builder runs.
    void LoadScene(int index);
    int ActiveScene() const { return activeScene_; }

    // Calls the registered message handler `name` on every component of every active object.
    void BroadcastMessage(std::string_view name);

    // --- frames ---
    void Step(float dt);
    void StepFrames(int frames, float dt);
    bool InFrame() const { return inFrame_; }
    // True while the world is being torn down.
    bool ShuttingDown() const { return shuttingDown_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    // The world's random choices.
    Random& GetRandom() { return random_; }

    void AddSystem(System* system);
    void RemoveSystem(System* system);

    template <typename T> T& GetService();
    template <typename T> T* FindService() const;
    template <typename T> void SetService(std::unique_ptr<T> service);

    // --- internal, for SceneObject ---
    void OnComponentAdded(Component* component);
    // Runs Awake, OnEnable or OnDisable as the component's state now asks.
    void RefreshComponent(Component* component);
    void EndConstruction(SceneObject* root);
    void AttachRoot(SceneObject* object, int index = -1);
    void DetachRoot(SceneObject* object);
    void ObjectMayBeFindable() { ++findableVersion_; }

  private:
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double at;
    };

    void RunSystems(FramePhase phase);
    void RunStarts();
    void RunDestruction();
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* component);
    void DeactivateForDestroy(SceneObject* object);
    void CompactLists();
    void DoLoadScene(int index);
    Service* ServiceSlot(std::type_index type) const;
    void SetServiceSlot(std::type_index type, std::unique_ptr<Service> service);

    Time time_;
    Random random_;
    std::vector<std::unique_ptr<SceneObject>> objects_; // creation order, null once freed
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_; // creation order, null once destroyed
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startsLater_; // RunStarts' buffer for those not started this frame
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<System*> systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<Service>>> services_;
    std::unordered_map<int, SceneBuilder> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    uint64_t findableVersion_ = 0;
    bool inFrame_ = false;
    bool listsDirty_ = false;
    bool shuttingDown_ = false;
};

template <typename T> std::vector<T*> World::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (c && !c->Destroyed() && (includeInactive || c->IsActiveAndEnabled())) {
            if (auto* t = dynamic_cast<T*>(c)) {
                out.push_back(t);
            }
        }
    }
    return out;
}

template <typename T> T* World::FindComponent(bool includeInactive) const {
    for (Component* c : components_) {
        if (c && !c->Destroyed() && (includeInactive || c->IsActiveAndEnabled())) {
            if (auto* t = dynamic_cast<T*>(c)) {
                return t;
            }
        }
    }
    return nullptr;
}

template <typename T> T& World::GetService() {
    if (Service* s = ServiceSlot(typeid(T))) {
        return static_cast<T&>(*s);
    }
    auto created = std::make_unique<T>(*this);
    T& ref = *created;
    SetServiceSlot(typeid(T), std::move(created));
    return ref;
}

template <typename T> T* World::FindService() const {
    return static_cast<T*>(ServiceSlot(typeid(T)));
}

template <typename T> void World::SetService(std::unique_ptr<T> service) {
    SetServiceSlot(typeid(T), std::move(service));
}

} // namespace engine
