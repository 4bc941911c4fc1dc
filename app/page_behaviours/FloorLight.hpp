#pragma once
// A dance floor: the object's direct children are the tiles of a countX by countY grid. On the
// first frame each tile gets a small light of its own (the first one, "Light", is made here,
// the others are copies of it); then four patterns play in an endless cycle: random colours on
// every tile, a snake through the grid row by row, and a zig-zag of columns sweeping back and
// forth. Colours go on the tiles' own materials and are not restored.
#include "engine/render/MeshRenderer.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <vector>

namespace engine {
class Light;
}

namespace app {

class FloorLight : public engine::Component {
  public:
    int countX = 0;
    int countY = 0;
    // plate[row][column]: the tile's renderer (empty when it has none); lamp[row][column]: the
    // tile.
    std::vector<std::vector<engine::Ref<engine::MeshRenderer>>> plate;
    std::vector<std::vector<engine::Ref<engine::SceneObject>>> lamp;
    engine::Ref<engine::SceneObject> light;
    float tmpLight = 1;

    void InitPlanesLamps();
    void TurnLampsOn() { SetLamps(true); }
    void TurnLampsOff() { SetLamps(false); }

    engine::Routine FloorCicle();
    engine::Routine AllLights();
    engine::Routine Snake();
    engine::Routine ZigZag();
    engine::Routine Breathing(engine::Ref<engine::SceneObject> outerLight);

  protected:
    void Start() override;

  private:
    void SetLamps(bool active);
    // The light on the first child of the tile, or null.
    static engine::Light* TileLight(engine::SceneObject* tile);
    engine::Color RandomColor();
    // Paints tile (row, column) and its light; false when the tile has no renderer or object.
    bool Paint(int row, int column, engine::Color color, bool activateLight);
    double Now() const;
};

} // namespace app
