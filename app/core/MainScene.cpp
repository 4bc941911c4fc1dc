#include "app/core/MainScene.hpp"

#include "app/core/MainContextView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

namespace app {

void BuildMainScene(engine::World& world) {
    // NOTE: the root survives scene loads; a reload of this scene must not make a second one.
    if (MainContextView::instance || world.FindComponent<MainContextView>(true)) {
        return;
    }
    engine::SceneObject* root = world.CreateObject("MainContextView");
    root->AddComponent<MainContextView>();
}

} // namespace app
