/*
 * Creates the hint screen when the animation state is entered and destroys it when the state is
 * left. Both steps look the screen up by ObjectName, so the behaviour keeps no pointer of its own.
 */
#include "app/ui/IneractiveHintActivator.hpp"

#include "app/core/Log.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ui::RegisterIneractiveHintActivator() {
    engine::StateMachineBehaviour::Register<IneractiveHintActivator>("IneractiveHintActivator");
}

void IneractiveHintActivator::OnStateEnter(engine::Animator& animator,
                                           const engine::AnimatorStateInfo& state) {
    (void)state;
    engine::World& world = animator.GetWorld();
    // Entering again while a hint is up keeps the existing one, so no second screen is made under
    // the same name.
    if (world.Find(ObjectName)) {
        return;
    }
    // NOTE: the view registers itself on its first frame, as a cached-canvas screen's does.
    if (!CreateScreenObject(world, "Prefabs/UI/UICanvasInteractiveHint", ObjectName)) {
        Log::Error("Resources.Load  prefab == NULL");
    }
}

void IneractiveHintActivator::OnStateExit(engine::Animator& animator,
                                          const engine::AnimatorStateInfo& state) {
    (void)state;
    engine::World& world = animator.GetWorld();
    // A hint that is already gone, or was never created, leaves nothing to do.
    if (engine::SceneObject* hint = world.Find(ObjectName)) {
        world.Destroy(hint);
    }
}

} // namespace app
