#include "app/ar/ARPageScene.hpp"

#include "app/ar/ImageTargetController.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void ar::RegisterARPageScene() {
    engine::TypeRegistry::Register<ARPageScene>("ARPageScene")
        .Field("folder", &ARPageScene::folder);
}

void ARPageScene::Awake() {
    auto* target = Object().GetComponentInParent<ImageTargetController>();
    std::string page = target ? target->TargetName() : Object().Name();
    std::string path = folder + page;
    engine::Assets& assets = GetWorld().GetService<engine::Assets>();
    // NOTE: made now, not a frame later, so the loader's rules for page 17's game find it.
    if (!assets.ResolveResource(path, {".json"})) {
        return; // a page without a scene of its own keeps the placeholder
    }
    auto loaded = assets.LoadTemplate(path);
    if (!loaded) {
        engine::PlatformLog::Error("ARPageScene " + page + ": " + loaded.ErrorText());
        return;
    }
    const std::vector<engine::SceneObject*> placeholder = Object().Children();
    engine::SceneObject* scene = engine::Instantiate(GetWorld(), **loaded, &Object());
    if (!scene) {
        return;
    }
    scene_ = scene;
    for (engine::SceneObject* part : placeholder) {
        part->SetActive(false);
    }
}

} // namespace app
