/*
 * Two commands create and destroy a single scene object. ObjectName ties them together: creation
 * passes it on, and both look the object up by it before acting.
 */
#include "app/photo/ScreenshotViewCommands.hpp"

#include "app/core/Log.hpp"
#include "app/photo/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {
constexpr const char* ObjectName = "ScreenShotView";

} // namespace

void photo::RegisterScreenshotViewCommands() {
    CommandRegistry::Register<AddScreenshotViewCommand>("AddScreenshotViewCommand");
    CommandRegistry::Register<RemoveScreenshotViewCommand>("RemoveScreenshotViewCommand");
}

void AddScreenshotViewCommand::Execute() {
    // An existing object counts as success, so running the command twice leaves one view and logs
    // no error.
    if (world->Find(ObjectName)) {
        return;
    }
    if (!CreateScreenObject(*world, TemplatePath, ObjectName)) {
        Log::Error("Resources.Load  prefab == NULL");
    }
}

void RemoveScreenshotViewCommand::Execute() {
    engine::SceneObject* view = world->Find(ObjectName);
    if (!view) {
        Log::Error("GameObject.Find ScreenShotView == NULL");
        return;
    }
    world->Destroy(view);
}

} // namespace app
