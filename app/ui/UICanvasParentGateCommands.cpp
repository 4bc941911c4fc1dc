/*
 * Puts up the parent gate and takes it away. The show command either enables the canvas of a gate
 * that is already there or makes a new one and tells its view which events to raise at the end.
 * The canvas reference is static, so it outlives a single command and is shared by later show
 * requests. Hiding finds the gate by GateName, the name the copy was given when it was made.
 */
#include "app/ui/UICanvasParentGateCommands.hpp"

#include "app/core/Log.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "app/ui/UIParentGateView.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

constexpr const char* GateName = "UICanvasParentGate";

} // namespace

void ui::RegisterUICanvasParentGateCommands() {
    CommandRegistry::Register<UICanvasParentGateShowCommand>("UICanvasParentGateShowCommand");
    CommandRegistry::Register<UICanvasParentGateHideCommand>("UICanvasParentGateHideCommand");
}

void UICanvasParentGateShowCommand::Execute() {
    // NOTE: the check looks for "ParentGate" while the copy is named "UICanvasParentGate"; the
    // template names the gate's panel "ParentGate", so a second request while a gate is open
    // brings that one back instead of stacking another.
    if (world->Find("ParentGate")) {
        // The reference is tested because the object found by name and the canvas remembered from
        // an earlier request are tracked separately.
        if (engine::Canvas* cached = canvas.Get()) {
            cached->SetEnabled(true);
        } else {
            Log::Error("canvas UICanvasParentGate == NULL");
        }
    } else if (engine::SceneObject* gate =
                   CreateScreenObject(*world, "Prefabs/UI/UICanvasParentGate", GateName)) {
        engine::Canvas* made = gate->GetComponent<engine::Canvas>();
        canvas = engine::Ref<engine::Canvas>(made);
        if (made) {
            made->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        }
        if (auto* view = gate->GetComponent<UIParentGateView>()) {
            // An event carried as data replaces the default follow-up and leaves E_None for the
            // other outcome. Without one, the gate leads to the settings or back to the start
            // menu. A gate that is merely shown again keeps the events it was made with.
            if (const EventGlobal* follow = eventData.data.Get<EventGlobal>()) {
                view->endEvent = *follow;
                view->endEventFalse = EventGlobal::E_None;
            } else {
                view->endEvent = EventGlobal::E_UICanvasSettingsShow;
                view->endEventFalse = EventGlobal::E_UICanvasStartMenuShow;
            }
        } else {
            Log::Error("UICanvasParentGate == NULL");
        }
    } else {
        Log::Error("Resources.Load  prefab == NULL");
    }
    Log::Write("UICanvasParentGate End");
}

void UICanvasParentGateHideCommand::Execute() {
    HideScreen(*world, GateName, "GameObject.Find UICanvasParentGate == NULL", false);
    Log::Write("UICanvasParentGateHideCommand");
}

} // namespace app
