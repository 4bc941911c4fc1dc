#pragma once
// The main scene (scene 1): the root object carrying MainContextView.
namespace engine {
class World;
}

namespace app {

void BuildMainScene(engine::World& world);

} // namespace app
