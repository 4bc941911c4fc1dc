/*
 * Runs the registration list once, as a static local's initialiser, with the core types ahead of
 * this module's.
 */
#include "app/net/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"

namespace app::net {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        RegisterNetworkService();
        RegisterNetworkCommands();
        RegisterSendEmailCommand();
        return true;
    }();
}

} // namespace app::net
