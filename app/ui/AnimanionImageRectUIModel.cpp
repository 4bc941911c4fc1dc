/*
 * Fills an animation request from a scene object: takes its components, copies the settings, then
 * climbs to the top-most ancestor for the root rectangle, logging what is missing instead of
 * failing.
 */
#include "app/ui/AnimanionImageRectUIModel.hpp"

#include "app/core/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace app {

AnimanionImageRectUIModel::AnimanionImageRectUIModel(engine::SceneObject* uiObject,
                                                     AnimationType animationType, float duration,
                                                     float delay, engine::Ease ease,
                                                     ActionType actionType,
                                                     AnimatorState animState) {
    // Without an object none of the arguments is copied, so the record keeps its defaults, such as
    // a duration of 0.25 and the Scale animation.
    if (!uiObject) {
        Log::Error("AnimanionImageRectUIModel uiObject == NULL");
        return;
    }
    rectTransform = uiObject->GetComponent<engine::RectTransform>();
    image = uiObject->GetComponent<engine::Graphic>();
    animator = uiObject->GetComponent<engine::Animator>();
    // `this->` is needed here because the parameters hide the members of the same name.
    this->animationType = animationType;
    this->duration = duration;
    this->delay = delay;
    this->ease = ease;
    this->actionType = actionType;
    this->animState = animState;
    if (!rectTransform) {
        Log::Error("AnimanionImageRectUIModel rectTransform== NULL");
    }
    if (!image) {
        Log::Warning("AnimanionImageRectUIModel image== NULL");
    }
    if (!animator) {
        Log::Warning("AnimanionImageRectUIModel animator== NULL");
    }
    // An element without a parent is its own top, so both rectangles are then the same.
    if (rectTransform) {
        engine::SceneObject* top = uiObject;
        while (top->Parent()) {
            top = top->Parent();
        }
        rootRectTransform = top->GetComponent<engine::RectTransform>();
    }
}

} // namespace app
