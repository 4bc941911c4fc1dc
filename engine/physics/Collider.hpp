#pragma once
// A collision shape on a scene object: a box, a sphere or a capsule around `center` (local
// units, scaled with the object). Every collider is a kinematic body of the collision world:
// it follows its object's transform each fixed step and never moves by itself. A trigger
// reports the colliders overlapping it (OnTriggerEnter/Stay/Exit on both objects' components);
// any collider can be hit by a raycast. Leaves the collision world as soon as its object is
// deactivated, destroyed or marked for destruction.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace engine {

enum class ColliderKind { Box, Sphere, Capsule };

// What a collider is, in its object's local units.
struct ColliderShape {
    ColliderKind kind = ColliderKind::Box;
    Vec3 center{};
    Vec3 size{1, 1, 1};  // box
    float radius = 0.5f; // sphere and capsule
    float height = 2;    // capsule, caps included
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{};

    virtual ColliderShape Shape() const = 0;
    // Set while the collider is in the collision world.
    bool InWorld() const { return body_ != nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics;
    void* body_ = nullptr; // the collision world's record, owned by it
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};
    ColliderShape Shape() const override { return {ColliderKind::Box, center, size, 0, 0, 1}; }
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    ColliderShape Shape() const override {
        return {ColliderKind::Sphere, center, {}, radius, 0, 1};
    }
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ColliderShape Shape() const override {
        return {ColliderKind::Capsule, center, {}, radius, height, direction};
    }
};

} // namespace engine
