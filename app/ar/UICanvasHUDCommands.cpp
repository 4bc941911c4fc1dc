/*
 * Creates and destroys the HUD object on command, using a lookup by name in the world as the only
 * record of whether it exists. The commands hold no state of their own, but need world injected
 * before Execute.
 */
#include "app/ar/UICanvasHUDCommands.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/Log.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

// UICanvasCheckForHUDCommand searches for the same name through its own literal, so the two must
// change together.
constexpr const char* HUDName = "UICanvasHUD";

void ShowHUD(engine::World& world, std::string_view lookFor, std::string_view templatePath) {
    // The template is instantiated only if the lookup finds nothing, so repeating the command does
    // not stack a second HUD; the error is logged only when creation itself fails.
    if (!world.Find(lookFor) && !CreateScreenObject(world, templatePath, HUDName)) {
        Log::Error("Resources.Load  prefab == NULL");
    }
    Log::Write("UICanvasHUD End");
}

} // namespace

void ar::RegisterUICanvasHUDCommands() {
    CommandRegistry::Register<UICanvasHUDShowCommand>("UICanvasHUDShowCommand");
    CommandRegistry::Register<UICanvasHUDARKitShowCommand>("UICanvasHUDARKitShowCommand");
    CommandRegistry::Register<UICanvasHUDHideCommand>("UICanvasHUDHideCommand");
}

void UICanvasHUDShowCommand::Execute() {
    ShowHUD(*world, HUDName, "Prefabs/UI/UICanvasHUD");
}

void UICanvasHUDARKitShowCommand::Execute() {
    ShowHUD(*world, "UICanvasHUD_ARKit", "Prefabs/UI/UICanvasHUD_ARKit");
}

void UICanvasHUDHideCommand::Execute() {
    // Hiding with no HUD present logs an error but does not fail the command.
    if (engine::SceneObject* hud = world->Find(HUDName)) {
        world->Destroy(hud);
    } else {
        Log::Error("GameObject.Find UICanvasHUD == NULL in UICanvasHUDHideCommand");
    }
    Log::Write("UICanvasHUDHideCommand");
}

} // namespace app
