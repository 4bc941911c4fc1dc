#pragma once
// Anything a canvas draws: a colour, whether it takes UI raycast hits, and a slot where the
// renderer keeps what it derived from it (text layout, scaled picture).
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"

#include <memory>

namespace engine {

class Canvas;
class RectTransform;

enum class GraphicKind { Plain, Image, RawImage, Text };

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    virtual GraphicKind Kind() const { return GraphicKind::Plain; }
    RectTransform* GetRectTransform() const;
    // The nearest canvas above, or null.
    Canvas* GetCanvas() const;
    // Colour multiplier of a widget's state (pressed, disabled), set by the widget.
    Color tint = Color::White();

    // NOTE: owned by the renderer, opaque here; cleared when the graphic goes away.
    mutable std::shared_ptr<void> renderCache;

  protected:
    void Awake() override;
};

} // namespace engine
