/*
 * Lets the rate question through only if all three RateUsModel conditions hold: not reviewed yet,
 * animation launch successful, and first launch flag set. One miss fails the sequence.
 */
#include "app/ui/UICanvasCheckRatePopUpCommand.hpp"

#include "app/core/Log.hpp"
#include "app/ui/RateUsModel.hpp"
#include "app/ui/RegisterTypes.hpp"

namespace app {

void ui::RegisterUICanvasCheckRatePopUpCommand() {
    CommandRegistry::Register<UICanvasCheckRatePopUpCommand>("UICanvasCheckRatePopUpCommand");
}

void UICanvasCheckRatePopUpCommand::Execute() {
    if (RateUsModel::WasReviewed(*world) || !RateUsModel::animationLaunchWasSuccessful ||
        !RateUsModel::isFirstLaunch) {
        Fail();
    }
    Log::Write("UICanvasCheckRatePopUpCommand");
}

} // namespace app
