#pragma once
// A request to animate one UI element, raised with E_UIAnimanionImageRectUI: which element
// (its rectangle, graphic and state machine), which of the fourteen animations in which form,
// and its duration, delay and ease. A plain record; the command keeps its own copy.
#include "engine/anim/Animator.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/ui/Graphic.hpp"

#include <cstdint>
#include <functional>

namespace engine {
class SceneObject;
}

namespace app {

struct AnimanionImageRectUIModel {
    enum class AnimationType : int32_t {
        Scale = 0,
        BottomToTop = 1,
        TopToBottom = 2,
        Fade = 3,
        LeftToCenter = 4,
        DownToCenter = 5,
        UpToCenter = 6,
        Rolling = 7,
        FadeScale = 8,
        RollingLeftToCenter = 9,
        Shake = 10,
        BottomToCenter = 11,
        RightToCenter = 12,
        FadeToCurrent = 13,
    };
    enum class ActionType : int32_t { Show = 0, Hide = 1 };
    enum class AnimatorState : int32_t {
        None = 0,
        PreDisable = 1,
        PreEnable = 2,
        PostEnable = 3,
        PostDisable = 4,
        DisableAndReenableAfter = 5,
        EnableAndRedisableAfter = 6,
    };

    AnimanionImageRectUIModel() = default;
    // Takes the rectangle, graphic and state machine of `uiObject` and the rectangle of its
    // top-most ancestor; logs what is missing.
    AnimanionImageRectUIModel(engine::SceneObject* uiObject, AnimationType animationType,
                              float duration, float delay, engine::Ease ease, ActionType actionType,
                              AnimatorState animState);

    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Graphic> image;
    float duration = 0.25f;
    float delay = 0;
    engine::Ease ease = engine::Ease::Linear;
    AnimationType animationType = AnimationType::Scale;
    ActionType actionType = ActionType::Show;
    AnimatorState animState = AnimatorState::None;
    engine::Ref<engine::Animator> animator;
    std::function<void()> PreProcessAnimator;
    std::function<void()> PostProcessAnimator;
    engine::Ref<engine::RectTransform> rootRectTransform;
};

} // namespace app
