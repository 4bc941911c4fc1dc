/*
 * Registers the module's types once, core's first: the static's initializer runs only on the first
 * call.
 */
#include "app/localization/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"

namespace app::localization {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        RegisterLocalizationManager();
        RegisterLocalizeImage();
        RegisterLocalizeUIText();
        return true;
    }();
}

} // namespace app::localization
