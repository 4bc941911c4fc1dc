#pragma once
// Showing and removing the heads-up display "UICanvasHUD". The HUD's canvas is neither cached
// nor changed; its view registers on its first frame.
#include "app/core/BaseCommand.hpp"

namespace app {

// Makes the HUD unless one exists; ends with "UICanvasHUD End".
class UICanvasHUDShowCommand : public BaseCommand {
  public:
    void Execute() override;
};

// The same from the "UICanvasHUD_ARKit" template; unbound.
class UICanvasHUDARKitShowCommand : public BaseCommand {
  public:
    void Execute() override;
};

// Destroys the HUD; ends with "UICanvasHUDHideCommand".
class UICanvasHUDHideCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
