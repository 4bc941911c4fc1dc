/*
 * Shows and hides the direct screens from one table of rows. A show creates the object, adjusts
 * its canvas, finds its view through the row's function and hands that view to the mediation
 * binder. A hide finds the object by name, destroys it and then runs the step that the row
 * selects. Only a failed load, or a missing object under DestroyThenRelease, makes a command fail.
 */
#include "app/ui/DirectScreenCommands.hpp"

#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "app/ui/UIDesignedForFamiliesView.hpp"
#include "app/ui/UILanguageView.hpp"
#include "app/ui/UIPrivacyView.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Canvas.hpp"

#include <array>
#include <string>
#include <utility>

namespace app {
namespace {

using S = DirectScreen;
using Canvas = DirectCanvasStep;
using Hide = DirectHideStep;

// Gives lookups of different view classes one signature, so that a row can hold them as a plain
// function pointer; a missing component stays null after the conversion to BaseView.
template <typename V> BaseView* ViewOf(engine::SceneObject& object) {
    return object.GetComponent<V>();
}

// Shared by every row but UIDesignedForFamilies, which names its template in its own text.
constexpr const char* NotLoaded = "Resources.Load  prefab == NULL";

// In DirectScreen order.
const std::array<DirectScreenRow, static_cast<size_t>(S::Count)> rows = {{
    {"UIDesignedForFamilies", "Prefabs/UI/UIDesignedForFamilies",
     "UIDesignedForFamiliesShowCommand", "UIDesignedForFamiliesHideCommand",
     "Loading error: Prefabs/UI/UIDesignedForFamilies", false, Canvas::OverlayOrError,
     "Can't find camera or canvas in UIDesignedForFamilies", &ViewOf<BaseView>,
     "Can't trigger awake: UIDesignedForFamilies", true, "", Hide::DestroyThenRelease,
     "Can't find UIDesignedForFamilies", ""},
    {"UIPrivacy", "Prefabs/UI/UIPrivacy", "UIPrivacyShowCommand", "UIPrivacyHideCommand", NotLoaded,
     true, Canvas::None, "", &ViewOf<UIPrivacyView>, "", false, "", Hide::DisableCanvasThenDestroy,
     "", ""},
    {"UICanvasEmailFail", "Prefabs/UI/UICanvasEmailFail", "UIEmailFailShowCommand",
     "UIEmailFailHideCommand", NotLoaded, true, Canvas::None, "", &ViewOf<BaseView>, "", false, "",
     Hide::DisableCanvasThenDestroy, "", ""},
    {"UICanvasEmailSent", "Prefabs/UI/UICanvasEmailSent", "UIEmailSentShowCommand",
     "UIEmailSentHideCommand", NotLoaded, true, Canvas::None, "", &ViewOf<BaseView>, "", false, "",
     Hide::DisableCanvasThenDestroy, "", ""},
    {"UILanguagePopUp", "Prefabs/UI/UILanguagePopUp", "UILanguageShowCommand",
     "UILanguageHideCommand", NotLoaded, true, Canvas::LookUpCamera, "", &ViewOf<UILanguageView>,
     "UIWinPopUp == NULL", false, "UIWinPopUp End", Hide::LanguageHide, "", "UILanguagePopUp"},
}};

// Row order must match DirectScreen, because the same index picks the command class and its
// registered names. A registration that yields false stops the ones after it.
template <size_t... I> bool RegisterAll(std::index_sequence<I...>) {
    return (
        (CommandRegistry::Register<DirectShowCommand<static_cast<S>(I)>>(rows[I].showCommand) &&
         CommandRegistry::Register<DirectHideCommand<static_cast<S>(I)>>(rows[I].hideCommand)) &&
        ...);
}

void CanvasStep(const DirectScreenRow& row, BaseCommand& command, engine::SceneObject& instance) {
    switch (row.canvasStep) {
    case Canvas::None:
        return;
    case Canvas::OverlayOrError:
        if (auto* canvas = instance.GetComponent<engine::Canvas>()) {
            canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        } else {
            // A missing canvas is only logged; the show goes on to mediate the view.
            Log::Error(row.canvasError);
        }
        return;
    case Canvas::LookUpCamera:
        (void)command.getCamera();
        return;
    }
}

} // namespace

void ui::RegisterDirectScreenCommands() {
    RegisterAll(std::make_index_sequence<static_cast<size_t>(S::Count)>());
}

const DirectScreenRow& DirectScreenRowOf(DirectScreen screen) {
    return rows[static_cast<size_t>(screen)];
}

void RunDirectShow(DirectScreen screen, BaseCommand& command) {
    const DirectScreenRow& row = DirectScreenRowOf(screen);
    engine::SceneObject* instance =
        CreateScreenObject(*command.world, row.templatePath, row.name, row.setPositionAgain);
    // Leaves before the canvas and view steps, which need the instance, and without the row's
    // final log line.
    if (!instance) {
        Log::Error(row.loadError);
        command.Fail();
        return;
    }
    CanvasStep(row, command, *instance);
    BaseView* view = row.findView(*instance);
    if (command.mediationBinder && view) {
        command.mediationBinder->Mediate(*view);
    } else if (!row.awakeError.empty() &&
               (command.mediationBinder || row.awakeErrorWithoutBinder)) {
        Log::Error(row.awakeError);
    }
    if (!row.showEnd.empty()) {
        Log::Write(row.showEnd);
    }
}

// `found` may be null throughout: the canvas and destroy steps are then skipped, and the row's
// step decides whether that counts as a failure.
void RunDirectHide(DirectScreen screen, BaseCommand& command) {
    const DirectScreenRow& row = DirectScreenRowOf(screen);
    engine::World& world = *command.world;
    engine::SceneObject* found = world.Find(row.name);
    // The canvas must be switched off before the destroy below, while the object may still be
    // used.
    if (found && row.hide != Hide::DestroyThenRelease) {
        if (auto* canvas = found->GetComponent<engine::Canvas>()) {
            canvas->SetEnabled(false);
        }
    }
    // From here on `found` is only compared with null and must not be dereferenced.
    if (found) {
        world.Destroy(found);
    }
    switch (row.hide) {
    case Hide::DisableCanvasThenDestroy:
        break;
    case Hide::DestroyThenRelease:
        // The one step that treats a missing object as a failure; it returns before the release of
        // resources and the final log line.
        if (!found) {
            Log::Warning(row.hideNotFound);
            command.Fail();
            return;
        }
        world.GetService<engine::Assets>().UnloadUnused();
        break;
    // Runs even when no pop-up was found. The setting is read before it is written: while it reads
    // 0 the start menu is requested, then 1 is stored, so later hides skip the request. Writing
    // first would lose the first-time case.
    case Hide::LanguageHide: {
        auto& settings = world.GetService<engine::StoredSettings>();
        if (settings.GetIntIn("StartLanguage_", 0, 1, 0) == 0) {
            command.dispatcher->Dispatch(EventGlobal::E_UICanvasStartMenuShow);
        }
        settings.SetInt("StartLanguage_", 1);
        break;
    }
    }
    // Only the UILanguagePopUp row has a text here; the others end without a line.
    if (!row.hideEnd.empty()) {
        Log::Write(row.hideEnd);
    }
}

} // namespace app
