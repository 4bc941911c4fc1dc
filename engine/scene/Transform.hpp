/*
 * Stores only the local pose; world values are worked out from it through the owner's parent.
 * Since nothing is cached, the public local fields can be written directly with no update call.
 * World getters and point conversions cost a climb to the root, so a loop over many points does
 * better to fetch the matrix once.
 */
#pragma once
// Position, rotation and scale of a scene object relative to its parent. Every object has one.
#include "engine/base/Math.hpp"

namespace engine {

class SceneObject;

// Has no parent link of its own: it asks the owning object, so SceneObject::SetParent is enough to
// change both.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& Object() const { return owner_; }
    Transform* Parent() const;

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }

    // The step from this object's space to its parent's, or to the world for a root.
    Mat4 LocalMatrix() const { return Mat4::TRS(localPosition, localRotation, localScale); }
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // Product of the scales up the hierarchy (ignores skew).
    Vec3 LossyScale() const;

    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint(world); }
    // Turns the unit z axis by the world rotation; scale is left out, so the length does not
    // follow the object's size.
    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }

    // The delta is added in the parent's space: neither the object's own rotation nor its scale is
    // applied to it.
    void Translate(Vec3 delta) { localPosition += delta; }
    // Multiplied on the right, so the turn is about the object's own axes as they now stand.
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * Quat::Euler(eulerDegrees); }

  private:
    SceneObject& owner_;
};

} // namespace engine
