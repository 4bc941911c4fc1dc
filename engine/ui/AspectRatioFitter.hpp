#pragma once
// Keeps its rectangle at a width-to-height ratio: one side follows the other, or the rectangle
// fits inside (or covers) its parent.
#include "engine/scene/Component.hpp"

#include <array>
#include <utility>

namespace engine {

enum class AspectMode {
    None,
    WidthControlsHeight,
    HeightControlsWidth,
    FitInParent,
    EnvelopeParent
};
constexpr auto EnumNames(AspectMode*) {
    return std::array{std::pair{"None", AspectMode::None},
                      std::pair{"WidthControlsHeight", AspectMode::WidthControlsHeight},
                      std::pair{"HeightControlsWidth", AspectMode::HeightControlsWidth},
                      std::pair{"FitInParent", AspectMode::FitInParent},
                      std::pair{"EnvelopeParent", AspectMode::EnvelopeParent}};
}

class AspectRatioFitter : public Component {
  public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    // Applies the ratio now (also done every late update).
    void Apply();

  protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

} // namespace engine
