#pragma once
// Raises E_UICanvasHUDShow; unbound.
#include "app/core/BaseCommand.hpp"

namespace app {

class CheckARKitCanvasHudShowCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
