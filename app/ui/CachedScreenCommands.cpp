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

constexpr const char* TestWindowCanvas = "canvas UICanvasTestWindow == NULL";
constexpr const char* TestWindowEnd = "UICanvasTestWindow End";

// In CachedScreen order: name, commands, canvas error, show end, hide not-found, hide end,
// keep render mode, not-found warns, release on hide.
const std::array<CachedScreenRow, static_cast<size_t>(S::Count)> rows = {{
    {"UICanvasLoadingScreen", "UICanvasLoadingScreenShowCommand",
     "UICanvasLoadingScreenHideCommand", "", "", "", "", false, false, true},
    {"UICanvasStartMenu", "UICanvasStartMenuShowCommand", "UICanvasStartMenuHideCommand", "", "",
     "", "", true, false, false},
    {"UICanvasInstructions", "UICanvasInstructionsShowCommand", "UICanvasInstructionsHideCommand",
     "", "", "", "", false, false, false},
    {"UICanvasHint", "UICanvasHintShowCommand", "UICanvasHintHideCommand", "",
     "UICanvasHintShowCommand End", "", "", false, true, false},
    {"UICanvasHintTap", "UICanvasHintTapShowCommand", "UICanvasHintTapHideCommand", "",
     "UICanvasHintTapShowCommand End", "", "", false, true, false},
    {"UICanvasSettings", "UICanvasSettingsShowCommand", "UICanvasSettingsHideCommand", "", "", "",
     "", false, false, false},
    {"UICanvasCredits", "UICanvasCreditsShowCommand", "UICanvasCreditsHideCommand", "", "",
     "GameObject.Find UICanvasCredits== NULL", "", false, false, false},
    {"UICanvasEmail", "UICanvasEmailShowCommand", "UICanvasEmailHideCommand", "", "", "", "", false,
     false, false},
    {"UICanvasPopUp", "UICanvasPopUpShowCommand", "UICanvasPopUpHideCommand", TestWindowCanvas,
     TestWindowEnd, "", "", false, false, false},
    {"UICanvasAndroidExitPopUp", "UICanvasAndroidExitPopUpShowCommand",
     "UICanvasAndroidExitPopUpHideCommand", TestWindowCanvas, TestWindowEnd, "", "", false, false,
     false},
    {"UICanvasUpdatePopUp", "UICanvasUpdatePopUpShowCommand", "UICanvasUpdatePopUpHideCommand", "",
     "", "", "", false, false, false},
    {"UICanvasConnectionLostPopUp", "UICanvasConnectionLostPopUpShowCommand",
     "UICanvasConnectionLostPopUpHideCommand", "", "", "", "", false, false, false},
    {"UICanvasRatePopUp", "UICanvasRatePopUpShowCommand", "UICanvasRatePopUpHideCommand", "", "",
     "", "", false, false, false},
    {"UICanvasISBNPopUp", "UICanvasISBNPopUpShowCommand", "UICanvasISBNPopUpHideCommand", "", "",
     "", "UICanvasISBNPopUp", false, false, false},
    {"UICanvasSharePopUp", "UICanvasSharePopUpShowCommand", "UICanvasSharePopUpHideCommand", "", "",
     "", "", false, false, false},
}};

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

std::span<const CachedScreenRow> CachedScreenRows() {
    return rows;
}

const CachedScreenRow& CachedScreenRowOf(CachedScreen screen) {
    return rows[static_cast<size_t>(screen)];
}

void RunCachedShow(CachedScreen screen, BaseCommand& command, engine::Ref<engine::Canvas>& canvas) {
    const CachedScreenRow& row = CachedScreenRowOf(screen);
    engine::World& world = *command.world;
    if (world.Find(row.name)) {
        if (engine::Canvas* cached = canvas.Get()) {
            cached->SetEnabled(true);
        } else {
            Log::Error(Or(row.canvasError, "canvas ", row.name, " == NULL"));
        }
    } else if (engine::SceneObject* instance =
                   CreateScreenObject(world, "Prefabs/UI/" + std::string(row.name), row.name)) {
        engine::Canvas* made = instance->GetComponent<engine::Canvas>();
        canvas = engine::Ref<engine::Canvas>(made);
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
    Log::Write(Or(row.hideEnd, row.hideCommand));
}

} // namespace app
