#pragma once
// Particle effects switched from animation events: StartVFX shows the effect object and plays
// the particle systems of its direct children, EndVFX hides it, OtherObjectsAnimationEnd sets
// the "End" trigger of another animation.
#include "engine/anim/Animator.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class VFXController : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> VFX;
    engine::Ref<engine::Animator> AnimatorOtherObjects;

    void StartVFX();
    void EndVFX();
    void OtherObjectsAnimationEnd();
};

} // namespace app
