/*
 * Looks the HUD object up by name and marks the command as failed when it is absent. Execute uses
 * world directly, so the command must be injected first; the closing log line is written on either
 * outcome.
 */
#include "app/ar/UICanvasCheckForHUDCommand.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/Log.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ar::RegisterUICanvasCheckForHUDCommand() {
    CommandRegistry::Register<UICanvasCheckForHUDCommand>("UICanvasCheckForHUDCommand");
}

void UICanvasCheckForHUDCommand::Execute() {
    if (!world->Find("UICanvasHUD")) {
        Fail();
        Log::Error("GameObject.Find UICanvasHUD == NULL");
    }
    Log::Write("UICanvasCheckForHUDCommand");
}

} // namespace app
