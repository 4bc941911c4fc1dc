#pragma once
// The image target of a book page in a running application, active or not.
#include "app/ar/ImageTargetController.hpp"
#include "engine/scene/World.hpp"

#include <string_view>

namespace scenario {

inline app::ImageTargetController* PageTarget(engine::World& world, std::string_view name) {
    for (auto* t : world.FindComponents<app::ImageTargetController>(true)) {
        if (t->TargetName() == name) {
            return t;
        }
    }
    return nullptr;
}

} // namespace scenario
