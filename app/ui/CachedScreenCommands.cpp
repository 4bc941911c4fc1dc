/*
 * Shows and hides the cached screens from one table, so a screen differs from the others only by
 * its row. Registration pairs each row's command names with command classes made for the
 * enumerator of the same index. Those commands call RunCachedShow and RunCachedHide, which look
 * the row up again by screen. Show enables the canvas remembered from an earlier show when the
 * object is already in the world, and otherwise creates the object and remembers its canvas.
 */
#include "app/ui/CachedScreenCommands.hpp"

#include "app/core/BaseView.hpp"
#include "app/core/Log.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <string>
#include <utility>

namespace app {
namespace {

using S = CachedScreen;

// Shared by the UICanvasPopUp and UICanvasAndroidExitPopUp rows, whose log lines therefore carry
// this name and not their own.
constexpr const char* TestWindowCanvas = "canvas UICanvasTestWindow == NULL";
constexpr const char* TestWindowEnd = "UICanvasTestWindow End";

// In CachedScreen order. Empty texts take their usual form from the name.
const std::array<CachedScreenRow, static_cast<size_t>(S::Count)> rows = {{
    {.name = "UICanvasLoadingScreen",
     .showCommand = "UICanvasLoadingScreenShowCommand",
     .hideCommand = "UICanvasLoadingScreenHideCommand",
     .releaseOnHide = true},
    {.name = "UICanvasStartMenu",
     .showCommand = "UICanvasStartMenuShowCommand",
     .hideCommand = "UICanvasStartMenuHideCommand",
     .keepRenderMode = true},
    {.name = "UICanvasInstructions",
     .showCommand = "UICanvasInstructionsShowCommand",
     .hideCommand = "UICanvasInstructionsHideCommand"},
    {.name = "UICanvasHint",
     .showCommand = "UICanvasHintShowCommand",
     .hideCommand = "UICanvasHintHideCommand",
     .showEnd = "UICanvasHintShowCommand End",
     .hideNotFoundWarns = true},
    {.name = "UICanvasHintTap",
     .showCommand = "UICanvasHintTapShowCommand",
     .hideCommand = "UICanvasHintTapHideCommand",
     .showEnd = "UICanvasHintTapShowCommand End",
     .hideNotFoundWarns = true},
    {.name = "UICanvasSettings",
     .showCommand = "UICanvasSettingsShowCommand",
     .hideCommand = "UICanvasSettingsHideCommand"},
    {.name = "UICanvasCredits",
     .showCommand = "UICanvasCreditsShowCommand",
     .hideCommand = "UICanvasCreditsHideCommand",
     .hideNotFound = "GameObject.Find UICanvasCredits== NULL"},
    {.name = "UICanvasEmail",
     .showCommand = "UICanvasEmailShowCommand",
     .hideCommand = "UICanvasEmailHideCommand"},
    {.name = "UICanvasPopUp",
     .showCommand = "UICanvasPopUpShowCommand",
     .hideCommand = "UICanvasPopUpHideCommand",
     .canvasError = TestWindowCanvas,
     .showEnd = TestWindowEnd},
    {.name = "UICanvasAndroidExitPopUp",
     .showCommand = "UICanvasAndroidExitPopUpShowCommand",
     .hideCommand = "UICanvasAndroidExitPopUpHideCommand",
     .canvasError = TestWindowCanvas,
     .showEnd = TestWindowEnd},
    {.name = "UICanvasUpdatePopUp",
     .showCommand = "UICanvasUpdatePopUpShowCommand",
     .hideCommand = "UICanvasUpdatePopUpHideCommand"},
    {.name = "UICanvasConnectionLostPopUp",
     .showCommand = "UICanvasConnectionLostPopUpShowCommand",
     .hideCommand = "UICanvasConnectionLostPopUpHideCommand"},
    {.name = "UICanvasRatePopUp",
     .showCommand = "UICanvasRatePopUpShowCommand",
     .hideCommand = "UICanvasRatePopUpHideCommand"},
    {.name = "UICanvasISBNPopUp",
     .showCommand = "UICanvasISBNPopUpShowCommand",
     .hideCommand = "UICanvasISBNPopUpHideCommand",
     .hideEnd = "UICanvasISBNPopUp"},
    {.name = "UICanvasSharePopUp",
     .showCommand = "UICanvasSharePopUpShowCommand",
     .hideCommand = "UICanvasSharePopUpHideCommand"},
}};

// Picks the row's own text when there is one, else joins the parts: an empty `given` with "canvas
// ", "UICanvasHint" and " == NULL" gives "canvas UICanvasHint == NULL". It returns an owned string
// because the joined text has no storage in the table.
std::string Or(std::string_view given, std::string_view a, std::string_view b = {},
               std::string_view c = {}) {
    if (!given.empty()) {
        return std::string(given);
    }
    std::string text(a);
    text += b;
    text += c;
    return text;
}

// The index serves both as enumerator and as row number, so the two orders must agree or a command
// name would run another screen. The fold uses &&, so the first registration that yields false
// ends the chain.
template <size_t... I> bool RegisterAll(std::index_sequence<I...>) {
    return ((CommandRegistry::Register<CachedCanvasShowCommand<static_cast<S>(I)>>(
                 rows[I].showCommand) &&
             CommandRegistry::Register<CachedCanvasHideCommand<static_cast<S>(I)>>(
                 rows[I].hideCommand)) &&
            ...);
}

} // namespace

void ui::RegisterCachedScreenCommands() {
    RegisterAll(std::make_index_sequence<static_cast<size_t>(S::Count)>());
}

// The index isn't checked: `screen` must be a real screen, since Count is one past the last row.
const CachedScreenRow& CachedScreenRowOf(CachedScreen screen) {
    return rows[static_cast<size_t>(screen)];
}

// `canvas` is the static reference of the calling command class, taken by reference so that the
// instance made here is still known to the next show.
void RunCachedShow(CachedScreen screen, BaseCommand& command, engine::Ref<engine::Canvas>& canvas) {
    const CachedScreenRow& row = CachedScreenRowOf(screen);
    engine::World& world = *command.world;
    if (world.Find(row.name)) {
        // The object being in the world isn't enough: the canvas is reached only through the
        // remembered reference, so an object that this command didn't make ends in the error
        // branch.
        if (engine::Canvas* cached = canvas.Get()) {
            cached->SetEnabled(true);
        } else {
            Log::Error(Or(row.canvasError, "canvas ", row.name, " == NULL"));
        }
    } else if (engine::SceneObject* instance =
                   CreateScreenObject(world, "Prefabs/UI/" + std::string(row.name), row.name)) {
        engine::Canvas* made = instance->GetComponent<engine::Canvas>();
        // Stored even when the new object has no canvas, which replaces any earlier reference; the
        // next show would then find the object but log the canvas error.
        canvas = engine::Ref<engine::Canvas>(made);
        // Only the start menu's row sets keepRenderMode; the other screens are forced to overlay
        // whatever their template says.
        if (made && !row.keepRenderMode) {
            made->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        }
        // NOTE: the view registers on its own first frame; the command only checks it is there.
        if (command.mediationBinder && !instance->GetComponent<BaseView>()) {
            Log::Error(std::string(row.name) + " == NULL");
        }
    } else {
        Log::Error("Resources.Load  prefab == NULL");
    }
    // Reached on every path, so this line marks the end of the command and doesn't prove that the
    // screen is visible.
    Log::Write(Or(row.showEnd, row.name, " End"));
}

void RunCachedHide(CachedScreen screen, BaseCommand& command) {
    const CachedScreenRow& row = CachedScreenRowOf(screen);
    engine::World& world = *command.world;
    if (HideScreen(world, row.name, Or(row.hideNotFound, "GameObject.Find ", row.name, " == NULL"),
                   row.hideNotFoundWarns) &&
        row.releaseOnHide) {
        world.GetService<engine::Assets>().UnloadUnused();
    }
    if (row.releaseOnHide) {
        world.GetService<engine::Assets>().UnloadUnused();
    }
    // Written whether or not the object was found. The usual text is the hide command's name, such
    // as "UICanvasHintHideCommand"; only the ISBN row gives its own.
    Log::Write(Or(row.hideEnd, row.hideCommand));
}

} // namespace app
