/*
 * Runs registration once, UI types first, through a static whose initializer runs on the first
 * call only.
 */
#include "engine/localization/RegisterTypes.hpp"

#include "engine/ui/RegisterTypes.hpp"

namespace engine::localization {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        ui::RegisterTypes();
        RegisterLocalizedText();
        return true;
    }();
}

} // namespace engine::localization
