/*
 * Registers the collider types with their data fields and ties each collider's time in the Physics
 * service to its being enabled. Add ignores a collider that is already in, Remove one that is not.
 */
#include "engine/physics/Collider.hpp"

#include "engine/physics/Physics.hpp"
#include "engine/physics/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

void physics::RegisterColliders() {
    TypeRegistry::Register<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center);
    TypeRegistry::Register<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Field("size", &BoxCollider::size);
    TypeRegistry::Register<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("radius", &SphereCollider::radius);
    TypeRegistry::Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void Collider::OnEnable() {
    GetWorld().GetService<Physics>().Add(this);
}

void Collider::OnDisable() {
    // FindService, since a world without Physics leaves nothing to be removed from, whereas
    // OnEnable needs the service.
    if (Physics* p = GetWorld().FindService<Physics>()) {
        p->Remove(this);
    }
}

} // namespace engine
