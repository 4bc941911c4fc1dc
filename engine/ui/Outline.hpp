#pragma once
// Draws the graphic on the same object once more behind itself, shifted by the effect distance
// in four directions, in the effect colour.
// FIXME: drawn for texts only; pictures show no outline yet.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Outline : public Component {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
};

} // namespace engine
