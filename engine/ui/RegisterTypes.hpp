#pragma once
// Registration of engine/ui's types by name (components, and what else the module names in data).
namespace engine::ui {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void RegisterAspectRatioFitter();
void RegisterButton();
void RegisterCanvas();
void RegisterGraphic();
void RegisterImage();
void RegisterInputField();
void RegisterOutline();
void RegisterPointerEventRelay();
void RegisterSelectable();
void RegisterSlider();
void RegisterText();
void RegisterToggle();

} // namespace engine::ui
