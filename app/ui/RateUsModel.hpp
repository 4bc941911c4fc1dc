#pragma once
// Whether to ask for a rating, class-wide for the run: isFirstLaunch until the question (or the
// settings' rate button) has been answered; animationLaunchWasSuccessful once enough page
// scenes have been shown. The stored "reviewed" is 1 once the store page was opened.
//
// NOTE: the question comes when the grown-up leaves the settings, never over the camera view,
// so its store link is only ever offered behind the parent gate; after PageScenesBeforeAsking
// pages of a run, at most once a run, never again once reviewed.
namespace engine {
class World;
}

namespace app {

struct RateUsModel {
    static constexpr const char* ReviewedSetting = "reviewed";
    static constexpr int PageScenesBeforeAsking = 3;

    static inline bool isFirstLaunch = true;
    static inline bool animationLaunchWasSuccessful = false;
    static inline int pageScenesShown = 0;

    // A page's scene is on its page.
    static void PageSceneShown();
    // The store page was asked for: no question again, in this run or later ones.
    static void Reviewed(engine::World& world);
    static bool WasReviewed(engine::World& world);
    // Back to the start of a run.
    static void Reset();
};

} // namespace app
