#include "app/ar/CheckARKitCanvasHudShowCommand.hpp"

#include "app/core/EventDispatcher.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    CommandRegistry::Register<CheckARKitCanvasHudShowCommand>("CheckARKitCanvasHudShowCommand");

} // namespace

void CheckARKitCanvasHudShowCommand::Execute() {
    dispatcher->Dispatch(EventGlobal::E_UICanvasHUDShow);
}

} // namespace app
