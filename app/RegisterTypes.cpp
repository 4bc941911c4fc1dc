/*
 * Passes one call on to the registration function of each of the eight app modules, core first; a
 * new module has to be called here too for that one call to cover it.
 */
#include "app/RegisterTypes.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/RegisterTypes.hpp"
#include "app/intro/RegisterTypes.hpp"
#include "app/localization/RegisterTypes.hpp"
#include "app/net/RegisterTypes.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "app/photo/RegisterTypes.hpp"
#include "app/ui/RegisterTypes.hpp"

namespace app {

void RegisterTypes() {
    core::RegisterTypes();
    localization::RegisterTypes();
    net::RegisterTypes();
    ui::RegisterTypes();
    ar::RegisterTypes();
    intro_module::RegisterTypes();
    photo::RegisterTypes();
    page_behaviours::RegisterTypes();
}

} // namespace app
