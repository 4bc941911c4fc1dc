/*
 * Turns the link constants into configured addresses and hands them to the device browser. The
 * default is used twice, when the key is declared and again at each lookup, so both come from the
 * same OutsideLink.
 */
#include "app/ui/OutsideLinks.hpp"

#include "device/browser/Browser.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/World.hpp"

namespace app {

void DeclareOutsideLinks() {
    // The list is written out by hand: a link added to OutsideLinks must be added here too, or its
    // key is not declared.
    for (const OutsideLink& link :
         {OutsideLinks::ClientSite, OutsideLinks::PrivacyPolicy, OutsideLinks::PublisherSite,
          OutsideLinks::ExternalSite, OutsideLinks::PackageIdentifier}) {
        engine::Config::Declare(std::string(link.setting), engine::ConfigType::Text,
                                std::string(link.fallback));
    }
}

std::string LinkAddress(engine::World& world, const OutsideLink& link) {
    return world.GetService<engine::Config>().GetString(link.setting, link.fallback);
}

std::string StoreLink(engine::World& world) {
    return "market://details?id=" + LinkAddress(world, OutsideLinks::PackageIdentifier);
}

void OpenOutsideLink(engine::World& world, const OutsideLink& link) {
    OpenURL(world, LinkAddress(world, link));
}

void OpenURL(engine::World& world, const std::string& address) {
    // NOTE: the browser logs a refused or failed link; the screen goes on as if it opened.
    (void)world.GetService<device::Browser>().OpenURL(address);
}

} // namespace app
