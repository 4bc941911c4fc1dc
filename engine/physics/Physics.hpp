#pragma once
// The world's collision world, on Bullet's collision module: the colliders of active objects,
// moved to their transforms at the start of every fixed step; the trigger events of the step
// (FramePhase::Physics, after the fixed updates, before routines waiting for a fixed update);
// raycasts that return the nearest hit.
//
// A pair reports when one of the two is a trigger, they sit on different objects and their
// layers collide. Each step tells every pair that began to overlap (enter), still does (stay)
// or stopped (exit), ordered by the colliders' ages, to the active components of both objects,
// the older collider's object first. A collider that leaves the world (its object deactivated,
// destroyed or marked for destruction) leaves its pairs silently: nothing is told of it again.
// Raycasts see the colliders where the last fixed step (or SyncTransforms) left them.
// A world service: world.GetService<engine::Physics>().
#include "engine/base/Math.hpp"
#include "engine/scene/World.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics : public Service, public System {
  public:
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    explicit Physics(World& world);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // The nearest collider along the ray within `maxDistance` on a layer of `layerMask`.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                 int layerMask = AllLayers) const;
    // Triggers are hit by raycasts unless this is off.
    bool queriesHitTriggers = true;

    // Pairs of colliders on these layers never report.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersCollide(int a, int b) const;

    // Moves every collider to its object's transform now.
    void SyncTransforms();
    // One fixed step's detection and trigger events (the world runs it; tests may too).
    void Step();

    size_t ColliderCount() const;
    void RunPhase(FramePhase phase) override;

    // --- for colliders ---
    void Add(Collider* collider);
    void Remove(Collider* collider);

  private:
    struct Impl;
    struct Body;
    enum class Event : uint8_t { Enter, Stay, Exit };
    struct Pair {
        uint64_t first, second; // serials, first < second
        bool operator==(const Pair&) const = default;
    };
    struct Told {
        Pair pair;
        Event event;
    };

    Body* Live(uint64_t serial) const;
    void Tell(const Told& told);
    void Place(Body& body, bool force);

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Body>> bodies_; // by serial, oldest first
    std::vector<Pair> overlapping_;
    std::vector<Pair> current_;
    std::vector<Told> told_;
    std::vector<Body*> leaving_;
    uint64_t nextSerial_ = 1;
    uint32_t ignored_[32] = {};
    bool refilter_ = false; // the layer table changed: pairs are weighed anew
};

} // namespace engine
