#pragma once
// Passes when the HUD exists and fails otherwise; unbound.
#include "app/core/BaseCommand.hpp"

namespace app {

class UICanvasCheckForHUDCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
