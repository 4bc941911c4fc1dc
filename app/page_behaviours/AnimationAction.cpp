/*
 * Registers a component whose AnimationAct method can be called by name and hands its text to
 * DispatchEventNamed, which looks up the event and dispatches it.
 */
#include "app/page_behaviours/AnimationAction.hpp"

#include "app/page_behaviours/AnimationRelays.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterAnimationAction() {
    engine::TypeRegistry::Register<AnimationAction>("AnimationAction")
        .Method("AnimationAct", &AnimationAction::AnimationAct);
}

void AnimationAction::AnimationAct(std::string event) {
    DispatchEventNamed(event);
}

} // namespace app
