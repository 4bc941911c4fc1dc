/*
 * Runs the timed life of a panel of sound buttons. Start hides the panel and starts WaitAndShow,
 * which brings it in after a delay; from then on presses of the listed buttons renew
 * lastClickTime, which Update compares with the clock. The finish button and the idle timeout both
 * go through HidePanel and SetEndTrigger, where ended_ lets the trigger be set only once.
 * Meanwhile a global event reaches SetHidePanel, and colorPanelIsShow remembers the state last
 * asked for.
 */
#include "app/page_behaviours/UIMusicalView.hpp"

#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;
constexpr EventGlobal ShowButtons = EventGlobal::E_UICanvasHUDShowButtons;
// NOTE: the first hide only puts the panel at its hidden place; no visible movement.
constexpr float InstantDuration = 0.00001f;
constexpr float SlideDuration = 0.5f;

// Moves nothing itself but sends the animation as a global event. A null target is dropped here,
// so callers can pass a pointer they have not checked.
void Request(engine::SceneObject* target, Model::AnimationType type, float duration, bool show) {
    if (!target) {
        return;
    }
    MainContextView::DispatchStrangeEvent(
        EventGlobal::E_UIAnimanionImageRectUI,
        Model(target, type, duration, 0, engine::Ease::InOutSine,
              show ? Model::ActionType::Show : Model::ActionType::Hide,
              Model::AnimatorState::None));
}

} // namespace

void page_behaviours::RegisterUIMusicalView() {
    engine::TypeRegistry::Register<UIMusicalView>("UIMusicalView")
        .Field("animator", &UIMusicalView::animator)
        .Field("endTriggerName", &UIMusicalView::endTriggerName)
        .Field("finishButton", &UIMusicalView::finishButton)
        .Field("musicalButtons", &UIMusicalView::musicalButtons)
        .Field("noActionCloseDelay", &UIMusicalView::noActionCloseDelay)
        .Field("buttonsPanel", &UIMusicalView::buttonsPanel)
        .Field("showPanelDelay", &UIMusicalView::showPanelDelay);
}

float UIMusicalView::Now() const {
    return static_cast<float>(GetWorld().GetTime().time);
}

void UIMusicalView::Start() {
    if (engine::SceneObject* panel = buttonsPanel.Get()) {
        panel->SetActive(false);
    }
    connections_.clear();
    if (engine::Button* finish = finishButton.Get()) {
        connections_.push_back(finish->onClick.Connect<&UIMusicalView::OnFinish>(this));
    }
    engine::StartRoutine(*this, WaitAndShow(showPanelDelay));
    for (const engine::Ref<UIMusicalButtonView>& ref : musicalButtons) {
        UIMusicalButtonView* view = ref.Get();
        engine::Button* button = view ? view->GetComponent<engine::Button>() : nullptr;
        if (button) {
            // Only records the time of the press; the sound comes from the button view's own
            // connection to the same click.
            connections_.push_back(button->onClick.Connect([this] { lastClickTime = Now(); }));
        }
    }
    Request(buttonsPanel.Get(), Model::AnimationType::DownToCenter, InstantDuration, false);
    // Matches the hide request just sent: an event asking to hide now starts no slide, while one
    // asking to show slides the panel in even before the delay has passed.
    colorPanelIsShow = false;
    // Asking first keeps this object to one registration of the handler.
    if (!MainContextView::HasListenerStrangeEvent<&UIMusicalView::SetHidePanel>(ShowButtons,
                                                                                this)) {
        MainContextView::AddListenerStrangeEvent<&UIMusicalView::SetHidePanel>(ShowButtons, this);
    }
}

engine::Routine UIMusicalView::WaitAndShow(float delay) {
    co_await engine::WaitForSeconds(delay);
    MainContextView::DispatchStrangeEvent(EventGlobal::E_UICanvasHUDOnHideButtons);
    engine::SceneObject* panel = buttonsPanel.Get();
    if (panel) {
        panel->SetActive(true);
    }
    Request(panel, Model::AnimationType::DownToCenter, SlideDuration, true);
    engine::Button* finish = finishButton.Get();
    engine::SceneObject* finishObject = finish ? &finish->Object() : nullptr;
    Request(finishObject, Model::AnimationType::Scale, SlideDuration, true);
    if (finishObject) {
        finishObject->SetActive(true);
    }
    // The idle time counts from the moment the panel is shown, so the opening delay is not part of
    // it. Until then lastClickTime holds the largest float, unless a listed button was pressed,
    // and the timeout cannot pass.
    lastClickTime = Now();
    colorPanelIsShow = true;
}

void UIMusicalView::SetEndTrigger() {
    // NOTE: once: a trigger set again after the page's animation took the first would stay set
    // and fire the next transition that waits for it.
    if (ended_) {
        return;
    }
    // Raised even without an animator, because Update also reads it to stop its idle check.
    ended_ = true;
    if (engine::Animator* a = animator.Get()) {
        a->SetTrigger(endTriggerName);
    }
}

// Ends the page after a time without a press; a delay of zero or less turns this off. With the
// last press at 12 s and a delay of 30, the first frame later than 42 s ends it.
void UIMusicalView::Update() {
    // NOTE: the sum in double: near the largest float it must not wrap round to a small value.
    if (!ended_ && noActionCloseDelay > 0 &&
        static_cast<double>(Now()) > static_cast<double>(lastClickTime) + noActionCloseDelay) {
        SetEndTrigger();
        HidePanel();
    }
}

// Switches the panel off at once, without a slide.
void UIMusicalView::HidePanel() {
    if (engine::SceneObject* panel = buttonsPanel.Get()) {
        panel->SetActive(false);
    }
}

void UIMusicalView::OnFinish() {
    HidePanel();
    SetEndTrigger();
    if (engine::Button* finish = finishButton.Get()) {
        finish->Object().SetActive(false);
    }
}

void UIMusicalView::SetHidePanel(const EventRecord& data) {
    const bool* isShow = data.data.Get<bool>();
    // An event that carries no bool is ignored.
    if (!isShow) {
        return;
    }
    engine::SceneObject* panel = buttonsPanel.Get();
    if (panel) {
        panel->SetActive(true);
    }
    // A repeated request stops here: on a second show in a row both values are true, so neither
    // the HUD event nor the slide is sent again.
    if (*isShow == colorPanelIsShow) {
        return;
    }
    if (*isShow) {
        MainContextView::DispatchStrangeEvent(EventGlobal::E_UICanvasHUDOnHideButtons);
    }
    Request(panel, Model::AnimationType::DownToCenter, SlideDuration, *isShow);
    colorPanelIsShow = *isShow;
}

// Takes back the listener added in Start, so that no later event is delivered to a destroyed
// component.
void UIMusicalView::OnDestroy() {
    if (MainContextView::HasListenerStrangeEvent<&UIMusicalView::SetHidePanel>(ShowButtons, this)) {
        MainContextView::RemoveListenerStrangeEvent<&UIMusicalView::SetHidePanel>(ShowButtons,
                                                                                  this);
    }
}

} // namespace app
