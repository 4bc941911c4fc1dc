#pragma once
// What the screen commands and views share: making a screen from its template, showing
// optional parts, telling whether a screen is the front one and texts with an English fallback.
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/routine/Routine.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace engine {
class Component;
class SceneObject;
class World;
} // namespace engine

namespace app {

// Loads the template, makes a root copy at the origin with no rotation and names it `name`;
// `setPositionAgain` sets the position to the origin once more. Null when it does not load.
engine::SceneObject* CreateScreenObject(engine::World& world, std::string_view templatePath,
                                        std::string_view name, bool setPositionAgain = true);

// Disables the canvas of the screen named `name` and destroys it (at the end of the frame);
// logs `notFound` as an error, or a warning, when there is none. True when it was found.
bool HideScreen(engine::World& world, std::string_view name, std::string_view notFound,
                bool notFoundWarns);

// Shows or hides an optional object.
void SetActiveIfPresent(engine::SceneObject* object, bool active);

// Whether another screen the user can touch is drawn over the screen `view` sits on: a root with
// a screen-space canvas of a higher sorting order (or the same order, made later) that is shown
// or goes at the end of this frame. Back-key handlers of stacked screens use it so that only the
// front one answers.
bool ScreenAbove(const engine::Component& view);

class EventDispatcher;
class IExecutor;
class ILocalization;

// Raises E_UIAnimanionImageRectUI for `target` (without delay or state machine); nothing when
// the target is missing.
void RequestAnimation(EventDispatcher& dispatcher, engine::SceneObject* target,
                      AnimanionImageRectUIModel::AnimationType type, float duration,
                      engine::Ease ease, AnimanionImageRectUIModel::ActionType action);

// A view's closing routine: made when the view loads, started at most once (a second close
// while it runs changes nothing), stopped when the view goes.
class DelayedClose {
  public:
    void Make(engine::Routine routine) {
        routine_ = std::move(routine);
        started_ = {};
    }
    // True when it started now.
    bool Start(IExecutor* executor);
    // Stops it if it runs and forgets it; true when there was one, started or not.
    bool Stop(IExecutor* executor);
    bool Exists() const { return !routine_.Empty() || started_.Valid(); }
    bool Started() const { return started_.Valid(); }

  private:
    engine::Routine routine_;
    engine::RoutineHandle started_;
};

// The text of `key` in the current language; `english` while the key has no text.
std::string LocalizedText(ILocalization* texts, std::string_view key, std::string_view english);

} // namespace app
