/*
 * Shows and hides a lyrics panel by sending animation requests over the event bus. Start, the bus
 * listener SetHidePanel and EndAnimations all go through SetHidePanelShow, which compares the
 * wanted state with colorPanelIsShow and requests a slide only on a change. Once isEnd is set, it
 * ignores further calls.
 */
#include "app/page_behaviours/CharacterUIKaraoke.hpp"

#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;
constexpr EventGlobal ShowButtons = EventGlobal::E_UICanvasHUDShowButtons;

} // namespace

void page_behaviours::RegisterCharacterUIKaraoke() {
    engine::TypeRegistry::Register<CharacterUIKaraoke>("CharacterUIKaraoke")
        .Field("Panel", &CharacterUIKaraoke::Panel)
        .Field("isEnd", &CharacterUIKaraoke::isEnd);
}

void CharacterUIKaraoke::Start() {
    // The component's own object is the panel; a value set earlier through the registered field is
    // replaced.
    Panel = &Object();
    // Cleared first, otherwise SetHidePanelShow(true) could take the panel as already shown and
    // skip the slide.
    colorPanelIsShow = false;
    SetHidePanelShow(true);
    MainContextView::DispatchStrangeEvent(EventGlobal::E_UICanvasHUDOnHideButtons);
    if (!MainContextView::HasListenerStrangeEvent<&CharacterUIKaraoke::SetHidePanel>(ShowButtons,
                                                                                     this)) {
        MainContextView::AddListenerStrangeEvent<&CharacterUIKaraoke::SetHidePanel>(ShowButtons,
                                                                                    this);
    }
}

void CharacterUIKaraoke::OnDestroy() {
    // The listener is bound to this object, so it must not stay on the bus after the object is
    // destroyed.
    if (MainContextView::HasListenerStrangeEvent<&CharacterUIKaraoke::SetHidePanel>(ShowButtons,
                                                                                    this)) {
        MainContextView::RemoveListenerStrangeEvent<&CharacterUIKaraoke::SetHidePanel>(ShowButtons,
                                                                                       this);
    }
}

void CharacterUIKaraoke::SetHidePanel(const EventRecord& data) {
    // NOTE: an event without its bool says nothing about showing or hiding.
    if (const bool* isShow = data.data.Get<bool>()) {
        SetHidePanelShow(*isShow);
    }
}

void CharacterUIKaraoke::SetHidePanelShow(bool isShow) {
    engine::SceneObject* panel = Panel.Get();
    if (isEnd || !panel) {
        return;
    }
    // Done before the comparison, so even a call that changes nothing reactivates the panel, and a
    // hide request has an active object to animate.
    panel->SetActive(true);
    // Repeated requests for the same state must not restart the slide.
    if (isShow == colorPanelIsShow) {
        return;
    }
    if (isShow) {
        MainContextView::DispatchStrangeEvent(EventGlobal::E_UICanvasHUDOnHideButtons);
    }
    MainContextView::DispatchStrangeEvent(
        EventGlobal::E_UIAnimanionImageRectUI,
        Model(panel, Model::AnimationType::DownToCenter, 0.5f, 0, engine::Ease::InOutSine,
              isShow ? Model::ActionType::Show : Model::ActionType::Hide,
              Model::AnimatorState::None));
    colorPanelIsShow = isShow;
}

void CharacterUIKaraoke::EndAnimations() {
    // The order matters: with isEnd set first, SetHidePanelShow would return early and the panel
    // would stay visible.
    SetHidePanelShow(false);
    isEnd = true;
}

} // namespace app
