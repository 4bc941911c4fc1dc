#pragma once
// A value between a minimum and a maximum shown by a fill and a handle; dragging sets it.
#include "engine/base/Signal.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

#include <array>
#include <utility>

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
constexpr auto EnumNames(SliderDirection*) {
    return std::array{std::pair{"LeftToRight", SliderDirection::LeftToRight},
                      std::pair{"RightToLeft", SliderDirection::RightToLeft},
                      std::pair{"BottomToTop", SliderDirection::BottomToTop},
                      std::pair{"TopToBottom", SliderDirection::TopToBottom}};
}

class Slider : public Selectable, public DragHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Signal<float> onValueChanged;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    // Moves the fill and handle to the value (also done every late update).
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

  protected:
    void LateUpdate() override;

  private:
    float Clamped(float v) const;
    void SetFromPointer(Vec2 screenPoint);
};

} // namespace engine
