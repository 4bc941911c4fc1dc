/*
 * Turns instruction pages in answer to swipes and toggles, keeping one current page. Every route
 * ends in SetContainerVisible, which swaps the pages, switches on the matching toggle and records
 * _currentIndex. OnSwipe keeps the start point between two events, and the view listens for swipes
 * from LoadView to RemoveView.
 */
#include "app/ui/UICanvasInstructionsView.hpp"

#include "app/core/GestureRecognizer.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <cmath>

namespace app {

void ui::RegisterUICanvasInstructionsView() {
    engine::TypeRegistry::Register<UICanvasInstructionsView>("UICanvasInstructionsView")
        .Field("_containers", &UICanvasInstructionsView::_containers)
        .Field("_toggles", &UICanvasInstructionsView::_toggles)
        .Field("_backButton", &UICanvasInstructionsView::_backButton)
        .Field("_minSwipeDistance", &UICanvasInstructionsView::_minSwipeDistance)
        .Method("OnButtonBackClick", &UICanvasInstructionsView::OnButtonBackClick)
        .Method("OnClickToggle", &UICanvasInstructionsView::OnClickToggle);
}

// Gives null for an index outside the list, which SetActiveIfPresent is then handed, so callers
// need no range check of their own.
engine::SceneObject* UICanvasInstructionsView::Page(int index) const {
    return index >= 0 && index < static_cast<int>(_containers.size())
               ? _containers[static_cast<size_t>(index)].Get()
               : nullptr;
}

engine::Toggle* UICanvasInstructionsView::ToggleAt(int index) const {
    return index >= 0 && index < static_cast<int>(_toggles.size())
               ? _toggles[static_cast<size_t>(index)].Get()
               : nullptr;
}

void UICanvasInstructionsView::LoadView() {
    _currentIndex = 0;
    dispatcher->AddListener(EventGlobal::E_Swipe, this, &UICanvasInstructionsView::OnSwipe);
    AddListenerToButton(_backButton.Get(), [this] { OnButtonBackClick(); });
    // All pages go off before page 0 comes on, whatever state the template left them in. The
    // toggle listeners are added only afterwards, so this setup does not pass through them.
    DisableAllContainers();
    SetContainerVisible(0, 0);
    for (size_t i = 0; i < _toggles.size(); ++i) {
        int index = static_cast<int>(i);
        AddListenerToToggle(_toggles[i].Get(), [this, index](bool on) {
            // Only switching on turns a page; the toggle being left also reports a change, and
            // that one must not move the reader.
            if (on) {
                SetContainerVisible(_currentIndex, index);
            }
        });
    }
}

// The removed listener must name the same event, object and method as the one added in LoadView,
// or swipes would still reach a view that is gone.
void UICanvasInstructionsView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_Swipe, this, &UICanvasInstructionsView::OnSwipe);
    // NOTE: a world being torn down does not start tracking.
    if (!GetWorld().ShuttingDown()) {
        dispatcher->Dispatch(EventGlobal::E_StartImageTracker);
    }
}

void UICanvasInstructionsView::OnSwipe(const EventRecord& eventData) {
    const SwipeModel* swipe = eventData.data.Get<SwipeModel>();
    if (!swipe) {
        return;
    }
    if (swipe->state == static_cast<int>(stateTouch::STSwipeStart)) {
        _startSwipePos = swipe->point1;
    } else if (swipe->state == static_cast<int>(stateTouch::STSwipeEnd)) {
        float dx = _startSwipePos.x - swipe->point1.x;
        // A distance equal to the minimum still counts. The test for 0 matters when
        // _minSwipeDistance is set to 0, where a motionless touch would otherwise turn back a
        // page.
        if (std::fabs(dx) < _minSwipeDistance || dx == 0) {
            return;
        }
        // Moving left gives a positive dx and the next page: from x 300 to 200, dx is 100 and page
        // 1 becomes 2. Moving right from page 0 asks for -1, which SetContainerVisible ignores.
        SetContainerVisible(_currentIndex, dx > 0 ? _currentIndex + 1 : _currentIndex - 1);
    }
}

void UICanvasInstructionsView::OnButtonBackClick() {
    dispatcher->Dispatch(EventGlobal::E_HideInstructionDialogView);
}

void UICanvasInstructionsView::OnClickToggle(int index) {
    SetContainerVisible(_currentIndex, index);
}

void UICanvasInstructionsView::SetContainerVisible(int currentIndex, int nextIndex) {
    if (nextIndex < 0 || nextIndex >= static_cast<int>(_containers.size())) {
        return;
    }
    // Hiding comes before showing because both indexes may be the same, as in LoadView's call with
    // 0 and 0; the other order would leave that page hidden.
    SetActiveIfPresent(Page(currentIndex), false);
    SetActiveIfPresent(Page(nextIndex), true);
    if (engine::Toggle* toggle = ToggleAt(nextIndex)) {
        toggle->SetIsOn(true);
    }
    // Set last, so a toggle listener called during SetIsOn still sees the old index. It then asks
    // for the same swap again and ends with the same page shown.
    _currentIndex = nextIndex;
}

void UICanvasInstructionsView::DisableAllContainers() {
    for (size_t i = 0; i < _containers.size(); ++i) {
        SetActiveIfPresent(_containers[i].Get(), false);
        if (engine::Toggle* toggle = ToggleAt(static_cast<int>(i))) {
            toggle->SetIsOn(false);
        }
    }
}

} // namespace app
