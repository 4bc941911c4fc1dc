/*
 * Forwards a component's queries to its scene object and reports changes of its enabled flag to
 * the world.
 */
#include "engine/scene/Component.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

namespace engine {

Component::~Component() {
    // The token is shared, so whoever still holds it can see that the component is gone.
    life_->alive = false;
}

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}

const std::string& Component::Name() const {
    return object_->Name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || Destroyed()) {
        return;
    }
    // Stored before the refresh, so IsActiveAndEnabled() already gives the new answer there.
    enabled_ = enabled;
    object_->GetWorld().RefreshComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_->ActiveInHierarchy() && life_->alive;
}

} // namespace engine
