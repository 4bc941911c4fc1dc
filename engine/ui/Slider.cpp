/*
 * Maps between a value, its fraction of the range and a pointer position. Pointer input becomes a
 * fraction, then a value through SetValue, which clamps it, moves the fill and handle and tells
 * the listeners. The direction matters only where fractions meet the screen, in SetFromPointer and
 * UpdateVisuals.
 */
#include "engine/ui/Slider.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"
#include "engine/ui/UIGeometry.hpp"

#include <cmath>

namespace engine {
namespace {

bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
bool Vertical(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}

} // namespace

void ui::RegisterSlider() {
    TypeRegistry::Register<Slider>("Slider")
        .Base<Selectable>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
}

// Sorting the limits first allows a minimum above the maximum; std::clamp needs them in order.
float Slider::Clamped(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float c = Clamped(v);
    // Compared after clamping and rounding, so dragging within one whole-number step does not call
    // the listeners again.
    if (c == value) {
        return;
    }
    value = c;
    UpdateVisuals();
    onValueChanged.Emit(value);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamped(v);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 7 gives
    // -3 / -10 = 0.3.
    if (maxValue == minValue) {
        return 0;
    }
    return Clamp01((Clamped(value) - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = Vertical(direction) ? 1 : 0;
    auto set = [axis](Vec2& v, float f) { (axis ? v.y : v.x) = f; };
    if (RectTransform* fill = fillRect.Get()) {
        if (Reversed(direction)) {
            set(fill->anchorMin, 1 - n);
            set(fill->anchorMax, 1);
        } else {
            set(fill->anchorMin, 0);
            set(fill->anchorMax, n);
        }
    }
    if (RectTransform* handle = handleRect.Get()) {
        float at = Reversed(direction) ? 1 - n : n;
        set(handle->anchorMin, at);
        set(handle->anchorMax, at);
    }
}

// `value` and the limits are public, so direct writes to them show up here, without calling the
// listeners.
void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !IsInteractable()) {
        return;
    }
    Rect r = rt->GetRect();
    Vec2 local = ScreenToLocal(*rt, screenPoint);
    // The offset from the rectangle's edge over its size: x = 0 in a rectangle starting at -50 and
    // 200 wide gives 0.25, or 0.75 when reversed. A zero size counts as 0 instead of dividing.
    float n = Vertical(direction) ? (r.height > 0 ? (local.y - r.y) / r.height : 0)
                                  : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    SetNormalizedValue(Reversed(direction) ? 1 - n : n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base records the press and tints; the value then jumps to the pointer without waiting
    // for a drag.
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    SetFromPointer(e.position);
}

} // namespace engine
