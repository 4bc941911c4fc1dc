#pragma once
// First command of the E_UICanvasCheckRatePopUp sequence: passes (so the rate pop-up's show
// command runs next) only while the question is due (RateUsModel), else fails the sequence.
#include "app/core/BaseCommand.hpp"

namespace app {

class UICanvasCheckRatePopUpCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
