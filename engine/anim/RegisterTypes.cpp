/*
 * The first call registers the UI types, then the animator's; the static makes later calls do
 * nothing.
 */
#include "engine/anim/RegisterTypes.hpp"

#include "engine/ui/RegisterTypes.hpp"

namespace engine::anim {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        ui::RegisterTypes();
        RegisterAnimator();
        RegisterAnimatorController();
        return true;
    }();
}

} // namespace engine::anim
