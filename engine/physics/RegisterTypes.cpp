/*
 * Runs once per process through a function-local static, so concurrent first callers wait until
 * the registration finishes.
 */
#include "engine/physics/RegisterTypes.hpp"

#include "engine/scene/RegisterTypes.hpp"

namespace engine::physics {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        scene::RegisterTypes();
        RegisterColliders();
        return true;
    }();
}

} // namespace engine::physics
