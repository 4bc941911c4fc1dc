#include "engine/render/RegisterTypes.hpp"

#include "engine/ui/RegisterTypes.hpp"

namespace engine::render {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        ui::RegisterTypes();
        RegisterCamera();
        RegisterDrawables();
        return true;
    }();
}

} // namespace engine::render
