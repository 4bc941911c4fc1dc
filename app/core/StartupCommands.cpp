/*
 * Start-up commands that either finish inside Execute or call Retain, hand a routine to Executer
 * and call Release from it when their wait is over. The function at the end registers the concrete
 * ones by name.
 */
#include "app/core/StartupCommands.hpp"

#include "app/core/IExecutor.hpp"
#include "app/core/Log.hpp"
#include "app/core/RegisterTypes.hpp"
#include "device/permissions/Permissions.hpp"
#include "engine/scene/World.hpp"

namespace app {

void AppLoadCommand::Execute() {
    world->GetService<engine::Screen>().SetSleepTimeout(engine::Screen::NeverSleep);
    dispatcher->Dispatch(isNormalStart ? EventGlobal::E_NormalStart : EventGlobal::E_DebugStart);
}

void ScreenOrientationCommand::Execute() {
    // Must come before the routine starts: if the screen already reports the wanted orientation,
    // the loop is skipped and Release follows without waiting a frame.
    Retain();
    engine::Screen& screen = world->GetService<engine::Screen>();
    screen.SetOrientation(wanted_);
    Executer->Execute(WaitForOrientation(screen));
}

engine::Routine ScreenOrientationCommand::WaitForOrientation(engine::Screen& screen) {
    while (screen.CurrentOrientation() != wanted_) {
        co_await engine::NextFrame();
    }
    Release();
}

void ScreenOrientationAutoCommand::Execute() {
    world->GetService<engine::Screen>().SetOrientation(engine::ScreenOrientation::AutoRotation);
}

void RetainFewSecondsCommand::Execute() {
    Retain();
    Executer->Execute(WaitOneFrame());
}

engine::Routine RetainFewSecondsCommand::WaitOneFrame() {
    co_await engine::NextFrame();
    Release();
}

void PermissionRequestComman::Execute() {
    Retain();
    Executer->Execute(RequestPermission());
}

engine::Routine PermissionRequestComman::RequestPermission() {
    device::Permissions& permissions = world->GetService<device::Permissions>();
    permissions.Request(CameraPermission);
    // The grant is read one frame after the request, so even a permission already held costs a
    // frame.
    co_await engine::NextFrame();
    if (permissions.IsGranted(CameraPermission)) {
        Release();
    } else {
        // Starts a new routine and lets this one end, without a second Retain. If the grant shows
        // on the third check, there were three requests but one Retain and one Release.
        Executer->Execute(RequestPermission());
    }
}

void EmptyCommand::Execute() {
    Log::Write("EmptyCommand Execute");
}

// ScreenOrientationCommand is not in the list because its constructor needs an orientation; the
// subclasses that fix one are.
void core::RegisterStartupCommands() {
    CommandRegistry::Register<AppLoadCommand>("AppLoadCommand");
    CommandRegistry::Register<ScreenOrientationPortraitCommand>("ScreenOrientationPortraitCommand");
    CommandRegistry::Register<ScreenOrientationLandscapeCommand>(
        "ScreenOrientationLandscapeCommand");
    CommandRegistry::Register<ScreenOrientationAutoCommand>("ScreenOrientationAutoCommand");
    CommandRegistry::Register<RetainFewSecondsCommand>("RetainFewSecondsCommand");
    CommandRegistry::Register<PermissionRequestComman>("PermissionRequestComman");
    CommandRegistry::Register<EmptyCommand>("EmptyCommand");
}

} // namespace app
