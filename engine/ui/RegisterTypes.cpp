/*
 * Runs the registration functions of the UI types, once per process.
 */
#include "engine/ui/RegisterTypes.hpp"

#include "engine/scene/RegisterTypes.hpp"

namespace engine::ui {

void RegisterTypes() {
    // Initialising a function-local static runs the lambda on the first call only; a concurrent
    // first caller waits until it is done.
    [[maybe_unused]] static const bool registered = [] {
        scene::RegisterTypes();
        RegisterAspectRatioFitter();
        RegisterButton();
        RegisterCanvas();
        RegisterGraphic();
        RegisterImage();
        RegisterInputField();
        RegisterOutline();
        RegisterPointerEventRelay();
        RegisterSelectable();
        RegisterSlider();
        RegisterText();
        RegisterToggle();
        return true;
    }();
}

} // namespace engine::ui
