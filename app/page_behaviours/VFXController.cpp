/*
 * Offers three handlers, registered by name, that switch an effect object on and off and set a
 * trigger on a separate animator. Each one does nothing when its reference is empty, so an object
 * may use only some of them.
 */
#include "app/page_behaviours/VFXController.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterVFXController() {
    engine::TypeRegistry::Register<VFXController>("VFXController")
        .Field("VFX", &VFXController::VFX)
        .Field("AnimatorOtherObjects", &VFXController::AnimatorOtherObjects)
        .Method("StartVFX", &VFXController::StartVFX)
        .Method("EndVFX", &VFXController::EndVFX)
        .Method("OtherObjectsAnimationEnd", &VFXController::OtherObjectsAnimationEnd);
}

void VFXController::StartVFX() {
    engine::SceneObject* effect = VFX.Get();
    if (!effect) {
        return;
    }
    effect->SetActive(true);
    // Looks one level down only: a particle system on the effect object itself or on a grandchild
    // is not played by this loop.
    for (engine::SceneObject* child : effect->Children()) {
        if (auto* particles = child->GetComponent<engine::ParticleSystem>()) {
            particles->Play();
        }
    }
}

void VFXController::EndVFX() {
    if (engine::SceneObject* effect = VFX.Get()) {
        effect->SetActive(false);
    }
}

void VFXController::OtherObjectsAnimationEnd() {
    if (engine::Animator* animator = AnimatorOtherObjects.Get()) {
        animator->SetTrigger("End");
    }
}

} // namespace app
