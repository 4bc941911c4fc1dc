/*
 * Reads the configured publisher address once, so that the tracked event name and the browser get
 * the same text even if an event tracker is absent and only the browser is used.
 */
#include "app/ui/ISBNPopUpWWWCommand.hpp"

#include "app/core/IEventTracking.hpp"
#include "app/core/Log.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "app/ui/RegisterTypes.hpp"

namespace app {

void ui::RegisterISBNPopUpWWWCommand() {
    CommandRegistry::Register<ISBNPopUpWWWCommand>("ISBNPopUpWWWCommand");
}

void ISBNPopUpWWWCommand::Execute() {
    const std::string address = LinkAddress(*world, OutsideLinks::PublisherSite);
    if (eventTracking) {
        eventTracking->LogEvent("Open_" + address);
    }
    OpenURL(*world, address);
    Log::Write("ISBNPopUpWWWCommand End");
}

} // namespace app
