#include "app/ui/ScreenSupport.hpp"

#include "app/core/Log.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"

#include <string>

namespace app {

engine::SceneObject* CreateScreenObject(engine::World& world, std::string_view templatePath,
                                        std::string_view name, bool setPositionAgain) {
    auto loaded = world.GetService<engine::Assets>().LoadTemplate(templatePath);
    if (!loaded.Ok() || !loaded.Value()) {
        return nullptr;
    }
    engine::SceneObject* instance =
        engine::Instantiate(world, *loaded.Value(), engine::Vec3{}, engine::Quat::Identity());
    if (!instance) {
        return nullptr;
    }
    if (setPositionAgain) {
        instance->GetTransform().SetPosition(engine::Vec3{});
    }
    instance->SetName(std::string(name));
    return instance;
}

bool HideScreen(engine::World& world, std::string_view name, std::string_view notFound,
                bool notFoundWarns) {
    engine::SceneObject* found = world.Find(name);
    if (!found) {
        if (notFoundWarns) {
            Log::Warning(notFound);
        } else {
            Log::Error(notFound);
        }
        return false;
    }
    if (auto* canvas = found->GetComponent<engine::Canvas>()) {
        canvas->SetEnabled(false);
    }
    world.Destroy(found);
    return true;
}

void SetActiveIfPresent(engine::SceneObject* object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

} // namespace app
