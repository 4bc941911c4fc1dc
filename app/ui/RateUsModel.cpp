/*
 * Counts the page scenes of a run and keeps the lasting answer in the stored settings. The static
 * flags go back to their start through Reset, which is registered as a class-wide reset and leaves
 * the stored value alone.
 */
#include "app/ui/RateUsModel.hpp"

#include "app/core/ClassWideFields.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"
#include "engine/settings/StoredSettings.hpp"

namespace app {

void ui::RegisterRateUsModel() {
    AddClassWideReset(&RateUsModel::Reset);
}

void RateUsModel::PageSceneShown() {
    // With a threshold of 3, the first two calls only count and the third sets the flag.
    if (++pageScenesShown >= PageScenesBeforeAsking) {
        animationLaunchWasSuccessful = true;
    }
}

void RateUsModel::Reviewed(engine::World& world) {
    isFirstLaunch = false;
    auto& settings = world.GetService<engine::StoredSettings>();
    settings.SetInt(ReviewedSetting, 1);
    // A failed save is only logged; isFirstLaunch is already false for this run.
    if (engine::Status saved = settings.Save(); !saved) {
        engine::PlatformLog::Error("reviewed not saved: " + saved.ErrorText());
    }
}

bool RateUsModel::WasReviewed(engine::World& world) {
    auto& settings = world.GetService<engine::StoredSettings>();
    return settings.HasKey(ReviewedSetting) && settings.GetInt(ReviewedSetting) == 1;
}

void RateUsModel::Reset() {
    isFirstLaunch = true;
    animationLaunchWasSuccessful = false;
    pageScenesShown = 0;
}

} // namespace app
