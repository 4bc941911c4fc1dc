/*
 * Calls the registration function of each engine module in turn, scene first and localization
 * last; it keeps no state of its own, so a repeated call runs the modules' functions again.
 */
#include "engine/RegisterTypes.hpp"

#include "engine/anim/RegisterTypes.hpp"
#include "engine/audio/RegisterTypes.hpp"
#include "engine/localization/RegisterTypes.hpp"
#include "engine/physics/RegisterTypes.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/scene/RegisterTypes.hpp"
#include "engine/ui/RegisterTypes.hpp"
#include "engine/video/RegisterTypes.hpp"

namespace engine {

void RegisterTypes() {
    scene::RegisterTypes();
    ui::RegisterTypes();
    audio::RegisterTypes();
    render::RegisterTypes();
    anim::RegisterTypes();
    physics::RegisterTypes();
    video::RegisterTypes();
    localization::RegisterTypes();
}

} // namespace engine
