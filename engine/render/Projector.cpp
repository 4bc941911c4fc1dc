/*
 * Makes projectors known by name to the type registry and the animation system, and keeps the
 * enabled ones listed with the world's SceneLighting. OnEnable adds the projector by raw pointer
 * and OnDisable takes it out again, so the two must stay paired.
 */
#include "engine/render/Projector.hpp"

#include "engine/anim/AnimProperties.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/render/SceneLighting.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

void render::RegisterProjector() {
    TypeRegistry::Register<Projector>("Projector")
        .Field("material", &Projector::material)
        .Field("orthographic", &Projector::orthographic)
        .Field("orthographicSize", &Projector::orthographicSize)
        .Field("fieldOfView", &Projector::fieldOfView)
        .Field("aspectRatio", &Projector::aspectRatio)
        .Field("nearClipPlane", &Projector::nearClipPlane)
        .Field("farClipPlane", &Projector::farClipPlane);
    // Just these three numbers can be animated; the other fields are reachable through the
    // registry alone.
    AnimProperties::RegisterFloat<Projector>("Projector", "orthographicSize",
                                             &Projector::orthographicSize);
    AnimProperties::RegisterFloat<Projector>("Projector", "fieldOfView", &Projector::fieldOfView);
    AnimProperties::RegisterFloat<Projector>("Projector", "farClipPlane", &Projector::farClipPlane);
}

void Projector::OnEnable() {
    GetWorld().GetService<SceneLighting>().Add(this);
}

void Projector::OnDisable() {
    // FindService may give null, and then there is no list to leave.
    if (SceneLighting* s = GetWorld().FindService<SceneLighting>()) {
        s->Remove(this);
    }
}

} // namespace engine
