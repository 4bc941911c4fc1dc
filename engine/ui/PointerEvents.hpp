#pragma once
// What a component implements to hear the pointer over its object: down, up (sent to the
// object that took the down, wherever the pointer is), click (down and up on the same object)
// and drag (moves while pressed). The event system looks from the front-most hit up its
// parents for the first object with a handler.
#include "engine/base/Math.hpp"

namespace engine {

class SceneObject;

struct PointerEventData {
    int pointerId = -1; // -1 for the mouse, else the finger
    Vec2 position{};
    Vec2 delta{};
    Vec2 pressPosition{};
    int clickCount = 1;
    SceneObject* pointerPress = nullptr;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

} // namespace engine
