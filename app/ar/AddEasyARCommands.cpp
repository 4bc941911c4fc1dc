/*
 * Places one object from a template per command, unless an object of that name is already in the
 * world. Both commands share one Execute and differ only in the row their constructor passes. The
 * rows have static storage, which keeps the reference held in row_ valid.
 */
#include "app/ar/AddEasyARCommands.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/Log.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <string>

namespace app {

namespace {

constexpr std::array<AddARObjectRow, 2> Rows{{
    {"ARCamera", "Prefabs/EasyAR/ARCamera", "Object ARCamera is exist"},
    {"ARMarkerTargets", "Prefabs/EasyAR/ARMarkerTargets", "Object ARMarkerTargets is exist"},
}};

} // namespace

void ar::RegisterAddEasyARCommands() {
    CommandRegistry::Register<AddEasyARCameraCommand>("AddEasyARCameraCommand");
    CommandRegistry::Register<AddEasyARTargetsCommand>("AddEasyARTargetsCommand");
}

AddEasyARCameraCommand::AddEasyARCameraCommand() : AddARObjectCommand(Rows[0]) {}
AddEasyARTargetsCommand::AddEasyARTargetsCommand() : AddARObjectCommand(Rows[1]) {}

void AddARObjectCommand::Execute() {
    if (!world) {
        Fail();
        return;
    }
    // An object that is already there logs an error but does not call Fail, unlike a missing world
    // or template.
    if (world->Find(row_.objectName)) {
        Log::Error(row_.existsError);
        return;
    }
    engine::Assets& assets = world->GetService<engine::Assets>();
    auto loaded = assets.LoadTemplate(row_.templatePath);
    if (!loaded) {
        // NOTE: without its template the object cannot exist; the start-up sequence stops here.
        Log::Error("Resources.Load  prefab == NULL " + std::string(row_.templatePath));
        Fail();
        return;
    }
    if (engine::SceneObject* object = engine::Instantiate(*world, *loaded.Value())) {
        // The lookup above goes by this name, so renaming the instance is what lets a second run
        // find it and add nothing.
        object->SetName(std::string(row_.objectName));
    }
    assets.UnloadUnused();
}

} // namespace app
