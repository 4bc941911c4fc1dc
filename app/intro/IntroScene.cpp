/*
 * Builds the intro scene as one object whose component starts the work itself.
 */
#include "app/intro/IntroScene.hpp"

#include "app/intro/intro.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

namespace app {

void BuildIntroScene(engine::World& world) {
    world.CreateObject("intro")->AddComponent<intro>();
}

} // namespace app
