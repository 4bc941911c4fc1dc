#include "app/ar/UICanvasCheckForHUDCommand.hpp"

#include "app/core/Log.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    CommandRegistry::Register<UICanvasCheckForHUDCommand>("UICanvasCheckForHUDCommand");

} // namespace

void UICanvasCheckForHUDCommand::Execute() {
    if (!world->Find("UICanvasHUD")) {
        Fail();
        Log::Error("GameObject.Find UICanvasHUD == NULL");
    }
    Log::Write("UICanvasCheckForHUDCommand");
}

} // namespace app
