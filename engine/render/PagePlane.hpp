#pragma once
// The paper of a page scene: its object's x-y plane (z = 0) takes the glows of the lights and
// the pictures of the projectors placed below it in the hierarchy. A page scene's root carries
// one; without it lights only tint what they reach.
#include "engine/scene/Component.hpp"

namespace engine {

class SceneObject;

class PagePlane : public Component {
  public:
    float glowStrength = 1; // scales every glow laid on it

    // The nearest active plane on `object` or above it.
    static PagePlane* Above(const SceneObject& object);
};

} // namespace engine
