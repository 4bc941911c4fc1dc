#pragma once
// The parent gate: the sun, the star and the moon in a random order, and an instruction naming
// one of them. Holding the named picture for HoldSeconds without letting go raises the gate's
// hide event and then endEvent; closing it (button or back key) plays the closing animation and
// 0.4 s later raises endEventFalse (unless E_None) and the hide event. A wrong picture shows
// its pressed image and never opens. Its template sets the fields below and wires each
// picture's pointer down and up to the operations of the same name.
#include "app/core/EventGlobal.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "app/ui/DelayedCloseView.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <cstdint>
#include <span>

namespace app {

class UIParentGateView : public DelayedCloseView {
  public:
    enum class PictureTypes : int32_t { NONE = 0, SUN = 1, STAR = 2, MOON = 3 };

    static constexpr float HoldSeconds = 3.0f;
    static constexpr double CloseDelay = 0.4;

    EventGlobal endEvent = EventGlobal::E_UICanvasSettingsShow;
    EventGlobal endEventFalse = EventGlobal::E_UICanvasStartMenuShow;
    engine::Ref<engine::SceneObject> backgroundImage;
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> sun;
    engine::Ref<engine::Button> star;
    engine::Ref<engine::Button> moon;
    engine::Ref<engine::RectTransform> sunHolder;
    engine::Ref<engine::RectTransform> starHolder;
    engine::Ref<engine::RectTransform> moonHolder;
    float timer = 0;
    engine::Ref<engine::SceneObject> pressedStar;
    engine::Ref<engine::SceneObject> pressedSun;
    engine::Ref<engine::SceneObject> pressedMoon;
    engine::Ref<engine::SceneObject> title;
    PictureTypes selectedPictureType = PictureTypes::NONE;
    bool IsPressed = false;

    void LoadView();
    void RemoveView();
    void SunOnPointerDown();
    void StarOnPointerDown();
    void MoonOnPointerDown();
    void PictureOnPointerUp();
    void ResetPreviewIcons();
    void AnimateOpening();
    void AnimateClosing();
    engine::Routine CloseDelayed(double delay);

    // "SUN", "STAR" or "MOON": the key of the picture's name in the current language.
    static const char* PictureKey(PictureTypes type);
    // Fisher-Yates over the world's random choices.
    void Shuffle(std::span<engine::RectTransform*> holders);

  protected:
    // The hold timer.
    void Update() override;

  private:
    void PictureDown(PictureTypes picture, engine::SceneObject* pressed);
    // The four requests of the opening or the closing.
    void Animate(AnimanionImageRectUIModel::ActionType action);
};

} // namespace app
