#pragma once
// A button: a click while interactable calls its click listeners.
#include "engine/base/Signal.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
  public:
    Signal<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
    // Clicks it as a pointer would (when interactable).
    void Press();
};

} // namespace engine
