/*
 * Runs the module's registrations inside the initialiser of a static local, which the language
 * performs once, holding back other threads that call meanwhile; the ui and anim types go first.
 */
#include "engine/render/RegisterTypes.hpp"

#include "engine/anim/RegisterTypes.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine::render {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        ui::RegisterTypes();
        anim::RegisterTypes();
        RegisterCamera();
        RegisterDrawables();
        RegisterSceneAssets();
        RegisterLight();
        RegisterMeshRenderer();
        RegisterPagePlane();
        RegisterParticleSystem();
        RegisterProjector();
        return true;
    }();
}

} // namespace engine::render
