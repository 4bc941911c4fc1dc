/*
 * Derives world pose from local pose by climbing the parents on each call, with nothing cached, so
 * a change to a parent shows at once in its children. The setters undo the parent's part and store
 * a local value; the parent must therefore have its final pose before they are called.
 */
#include "engine/scene/Transform.hpp"

#include "engine/scene/SceneObject.hpp"

namespace engine {

Transform* Transform::Parent() const {
    SceneObject* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

Mat4 Transform::LocalToWorld() const {
    Mat4 local = LocalMatrix();
    const Transform* p = Parent();
    // The parent goes on the left, so a point is first taken into the parent's space and from
    // there to the world.
    return p ? p->LocalToWorld() * local : local;
}

Vec3 Transform::Position() const {
    const Transform* p = Parent();
    // localPosition is already in the parent's space, so this object's own rotation and scale play
    // no part.
    return p ? p->LocalToWorld().MultiplyPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = Parent();
    localPosition = p ? p->WorldToLocal().MultiplyPoint(world) : world;
}

Quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
    const Transform* p = Parent();
    // Rotation() is parent * local, so the parent's inverse must stand on the left to cancel it.
    localRotation = p ? p->Rotation().Inverse() * world : world;
}

Vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? Vec3::Scale(p->LossyScale(), localScale) : localScale;
}

} // namespace engine
