/*
 * Clears placed page scenes, rebuilds the last one and switches the torch. Clear removes the
 * ARContent object, then asks the target view over the bus to drop what the targets still hold,
 * and unloads unused resources only after that. The restart sends the clear event before the found
 * event, so the old scene is cleared before the page is loaded again.
 */
#include "app/ar/ClearARContentCommand.hpp"

#include "app/ar/EasyARLoadARContentCommand.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "app/core/Log.hpp"
#include "device/camera/CameraDevice.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ar::RegisterClearARContentCommand() {
    CommandRegistry::Register<ClearARContentCommand>("ClearARContentCommand");
    CommandRegistry::Register<EasyARRestartARContentCommand>("EasyARRestartARContentCommand");
    CommandRegistry::Register<SetFlashModeCommand>("SetFlashModeCommand");
}

void ClearARContentCommand::Clear() {
    if (!world) {
        return;
    }
    if (engine::SceneObject* content = world->Find("ARContent")) {
        // Removed immediately, so that a later search by this name does not meet the old object.
        world->DestroyImmediate(content);
    }
    if (dispatcher) {
        dispatcher->Dispatch(EventGlobal::E_ClearEasyARTargets);
    }
    engine::PlatformLog::Info("ClearARContentCommand End");
    world->GetService<engine::Assets>().UnloadUnused();
}

void EasyARRestartARContentCommand::Execute() {
    ImageTargetController* last = EasyARLoadARContentCommand::lastTarget.Get();
    if (!last || !last->IsTracked() || !dispatcher) {
        return;
    }
    dispatcher->Dispatch(EventGlobal::E_ClearARContent);
    dispatcher->Dispatch(EventGlobal::E_EasyARImageTargetFound,
                         EasyARLoadARContentCommand::lastTarget);
}

void SetFlashModeCommand::Execute() {
    // Get gives a pointer, so a payload of false switches the torch off, while an event without a
    // bool only logs a warning.
    const bool* on = eventData.data.Get<bool>();
    if (!on || !world) {
        Log::Warning("SetFlashModeCommand: no flash mode");
        return;
    }
    device::CameraDevice camera(*world);
    if (engine::Status s = camera.SetFlashTorchMode(*on); !s) {
        Log::Warning("SetFlashModeCommand: " + s.ErrorText());
    }
}

} // namespace app
