/*
 * Sends E_UICanvasHUDShow without a payload when executed; the dispatcher is not tested first, so
 * it has to be set by then.
 */
#include "app/ar/CheckARKitCanvasHudShowCommand.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/EventDispatcher.hpp"

namespace app {

void ar::RegisterCheckARKitCanvasHudShowCommand() {
    CommandRegistry::Register<CheckARKitCanvasHudShowCommand>("CheckARKitCanvasHudShowCommand");
}

void CheckARKitCanvasHudShowCommand::Execute() {
    dispatcher->Dispatch(EventGlobal::E_UICanvasHUDShow);
}

} // namespace app
