#pragma once
// Binds the pointer events of its object to operations called by name on a target object
// (its own object when none): the first component there with an operation of that name runs
// it. Templates use it to wire pictures and panels without code.
#include "engine/scene/Component.hpp"
#include "engine/ui/PointerEvents.hpp"

#include <string>

namespace engine {

class PointerEventRelay : public Component,
                          public PointerDownHandler,
                          public PointerUpHandler,
                          public PointerClickHandler {
  public:
    Ref<SceneObject> target;
    std::string pointerDown;
    std::string pointerUp;
    std::string pointerClick;

    void OnPointerDown(const PointerEventData&) override { Relay(pointerDown); }
    void OnPointerUp(const PointerEventData&) override { Relay(pointerUp); }
    void OnPointerClick(const PointerEventData&) override { Relay(pointerClick); }

  private:
    void Relay(const std::string& operation);
};

} // namespace engine
