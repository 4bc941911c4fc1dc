/*
 * Registers the UI types first, then this module's own; the static's initialiser runs the list on
 * the first call only.
 */
#include "app/core/RegisterTypes.hpp"

#include "engine/ui/RegisterTypes.hpp"

namespace app::core {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        engine::ui::RegisterTypes();
        RegisterCoroutineWorker();
        RegisterMainContextRoot();
        RegisterMainContextView();
        RegisterStartupCommands();
        return true;
    }();
}

} // namespace app::core
