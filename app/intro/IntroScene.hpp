#pragma once
// The intro scene (scene 0): one object carrying the intro component, on the black of an empty
// frame.
namespace engine {
class World;
}

namespace app {

void BuildIntroScene(engine::World& world);

} // namespace app
