/*
 * Registers the Light type for its fields and for animation, and lists each light with the world's
 * SceneLighting while it is enabled. OnEnable and OnDisable form a pair around that list, which is
 * handed the bare pointer.
 */
#include "engine/render/Light.hpp"

#include "engine/anim/AnimProperties.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/render/SceneLighting.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

void render::RegisterLight() {
    TypeRegistry::Register<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("cookie", &Light::cookie)
        .Field("cookieSize", &Light::cookieSize)
        .Field("glow", &Light::glow)
        .Field("cullingMask", &Light::cullingMask);
    // These entries are separate from the field list above, so a new field that should be animated
    // needs both. The type, cookie and cullingMask fields have no entry here.
    AnimProperties::RegisterColor<Light>("Light", "color", &Light::color);
    AnimProperties::RegisterFloat<Light>("Light", "intensity", &Light::intensity);
    AnimProperties::RegisterFloat<Light>("Light", "range", &Light::range);
    AnimProperties::RegisterFloat<Light>("Light", "spotAngle", &Light::spotAngle);
    AnimProperties::RegisterFloat<Light>("Light", "cookieSize", &Light::cookieSize);
    AnimProperties::RegisterFloat<Light>("Light", "glow", &Light::glow);
}

void Light::OnEnable() {
    GetWorld().GetService<SceneLighting>().Add(this);
}

void Light::OnDisable() {
    // Looked up with a test, so a light can still be disabled when no SceneLighting is found.
    if (SceneLighting* s = GetWorld().FindService<SceneLighting>()) {
        s->Remove(this);
    }
}

} // namespace engine
