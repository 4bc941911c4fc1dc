/*
 * Turns touch or mouse input into zoom, drag, swipe, tap and hold events, one step per call of
 * UpdateMainContextInput. The touch path first brings the finger histories up to date, then lets
 * the rules advance the shared state, and reports last, because the events carry that state. The
 * mouse path drives the same states from the button, the pointer movement and the wheel, and
 * imitates two fingers for zooming. Both ask the UI under the point first, so that input over
 * blocking objects is held back.
 */
#include "app/core/GestureRecognizer.hpp"

#include "app/core/DeviceTools.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>

namespace app {
namespace {

using engine::TouchPhase;

engine::Vec3 ToVec3(engine::Vec2 v) {
    return {v.x, v.y, 0};
}

bool IsZoomState(stateTouch s) {
    return s == stateTouch::STZoomStart || s == stateTouch::STZoom || s == stateTouch::STZoomEnd;
}
bool IsSwipeState(stateTouch s) {
    return s == stateTouch::STSwipeStart || s == stateTouch::STSwipe || s == stateTouch::STSwipeEnd;
}
EventGlobal DragEvent(stateTouch s) {
    switch (s) {
    case stateTouch::STDragStart:
        return EventGlobal::E_InputBeginDrag;
    case stateTouch::STDrag:
        return EventGlobal::E_InputDrag;
    case stateTouch::STDragEnd:
        return EventGlobal::E_InputEndDrag;
    default:
        return EventGlobal::E_None;
    }
}

// Copies from the oldest entry down so that none is overwritten before it is read: A, B, C and a
// new D become D, A, B.
void Shift(GestureRecognizer::TouchHistory& h, const engine::Touch& latest) {
    for (size_t i = h.size() - 1; i > 0; --i) {
        h[i] = h[i - 1];
    }
    h[0] = latest;
}

} // namespace

GestureRecognizer::GestureRecognizer(engine::World& world, EventDispatcher& dispatcher)
    : world_(world), dispatcher_(dispatcher), input_(world.GetService<engine::Input>()) {
    tempRaycastResults.reserve(32);
}

void GestureRecognizer::UpdateMainContextInput() {
    float dt = world_.GetTime().deltaTime;
    if (DeviceTools::isDevice()) {
        TouchPath(dt);
    } else {
        MousePath(dt);
    }
}

// The result is a shared member list that the next query overwrites; it is empty when the world
// has no event system.
const std::vector<engine::RaycastResult>&
GestureRecognizer::GetUIRaycastResults(engine::Vec2 position) {
    tempRaycastResults.clear();
    if (auto* events = world_.FindService<engine::EventSystem>()) {
        events->RaycastAll(position, tempRaycastResults);
    }
    return tempRaycastResults;
}

// Any tagged object under the point blocks, not just the first hit. Destroyed objects are passed
// over before their tag is read.
bool GestureRecognizer::checkHoveringUI(engine::Vec2 position) {
    for (const engine::RaycastResult& hit : GetUIRaycastResults(position)) {
        if (hit.object && !hit.object->Destroyed() && hit.object->CompareTag("blockForTouch")) {
            return true;
        }
    }
    return false;
}

// --- touch path ---

void GestureRecognizer::TouchPath(float dt) {
    UpdateHistories(dt);
    // The rules run in sequence on one state, so a finished gesture can give way within a frame:
    // ZoomRule turns STZoomEnd into STdefault, and SwipeRule may then make it STSwipeStart.
    state = ZoomRule(state);
    state = DragRule(state);
    state = SwipeRule(state);
    ReportState();
    TapRule();
    HoldRule();
}

void GestureRecognizer::UpdateHistories(float dt) {
    int n = input_.TouchCount();
    if (n == 0) {
        touchOne = nullptr;
        touchOneFingerID = -1;
        touchOneStateTime = 0;
    } else {
        const engine::Touch& t0 = input_.GetTouch(0);
        // The UI is asked only when the finger goes down. A finger that lands on a blocking object
        // stays untracked even after sliding off it.
        if (t0.phase == TouchPhase::Began) {
            touchOneOverBlockingUI = checkHoveringUI(t0.position);
            touchOneStateMoveTime = 0;
        }
        if (touchOne) {
            // Another finger now holds the first place. Its phases must not mix with the old
            // history, so tracking stops here and can start afresh next frame.
            if (touchOneFingerID != t0.fingerId) {
                // NOTE: the second finger's history waits for the next frame too.
                touchOne = nullptr;
                touchOneFingerID = -1;
                touchOneStateTime = 0;
                return;
            }
            TouchHistory& h = *touchOne;
            // The history gains an entry per change of phase, not per frame, so a long rest still
            // takes one place. TapRule relies on this.
            if (h[0].phase != t0.phase) {
                Shift(h, t0);
                touchOneStateTime = 0;
            } else if (t0.phase == TouchPhase::Moved) {
                h[0] = t0;
            }
            if (t0.phase == TouchPhase::Moved) {
                h[0] = t0;
                // Adds up the movement of the whole touch until a new one begins, while
                // touchOneStateTime restarts with each phase.
                touchOneStateMoveTime += dt;
            }
            touchOneStateTime += dt;
        } else if (!touchOneOverBlockingUI) {
            touchOne = &touchClear1;
            // Filling every entry with the first touch lets the rules read older entries before
            // any phase has changed.
            touchOne->fill(t0);
            touchOneFingerID = t0.fingerId;
        }
    }
    if (n < 2) {
        touchTwo = nullptr;
        touchTwoFingerID = -1;
        return;
    }
    UpdateSecondFinger();
}

// Follows the same steps as the first finger but keeps no times, as the events report only the
// first finger's.
void GestureRecognizer::UpdateSecondFinger() {
    const engine::Touch& t1 = input_.GetTouch(1);
    if (t1.phase == TouchPhase::Began) {
        touchTwoOverBlockingUI = checkHoveringUI(t1.position);
    }
    if (!touchTwo) {
        if (!touchTwoOverBlockingUI) {
            touchTwo = &touchClear2;
            touchTwo->fill(t1);
            touchTwoFingerID = t1.fingerId;
        }
        return;
    }
    if (touchTwoFingerID != t1.fingerId) {
        touchTwo = nullptr;
        touchTwoFingerID = -1;
        return;
    }
    TouchHistory& h = *touchTwo;
    if (h[0].phase != t1.phase) {
        Shift(h, t1);
    } else if (t1.phase == TouchPhase::Moved) {
        h[0] = t1;
    }
}

// Zooming starts only from STdefault. A swipe joined by a second finger therefore passes through
// STSwipeEnd and STdefault, and can reach STZoomStart on the third frame.
stateTouch GestureRecognizer::ZoomRule(stateTouch s) const {
    auto movedOrResting = [](TouchPhase p) {
        return p == TouchPhase::Moved || p == TouchPhase::Stationary;
    };
    switch (s) {
    case stateTouch::STdefault:
        if (touchOne && touchTwo && movedOrResting((*touchOne)[0].phase) &&
            movedOrResting((*touchTwo)[0].phase)) {
            return stateTouch::STZoomStart;
        }
        return s;
    case stateTouch::STZoomStart:
        return stateTouch::STZoom;
    case stateTouch::STZoom: {
        if (!touchOne || !touchTwo) {
            return stateTouch::STZoomEnd;
        }
        TouchPhase a = (*touchOne)[0].phase, b = (*touchTwo)[0].phase;
        bool aEnded = a == TouchPhase::Ended, bEnded = b == TouchPhase::Ended;
        // An ended finger closes the zoom if the other one is moving, resting or has ended too.
        bool ends = (bEnded && (a == TouchPhase::Moved || a == TouchPhase::Stationary || aEnded)) ||
                    (aEnded && (b == TouchPhase::Moved || b == TouchPhase::Stationary));
        return ends ? stateTouch::STZoomEnd : s;
    }
    case stateTouch::STZoomEnd:
        return stateTouch::STdefault;
    default:
        return s;
    }
}

stateTouch GestureRecognizer::DragRule(stateTouch s) {
    switch (s) {
    case stateTouch::STdefault:
        // Only a single resting finger is tested for a drag.
        if (touchOne && !touchTwo && (*touchOne)[0].phase == TouchPhase::Stationary) {
            TestDragObjectPosition(ToVec3((*touchOne)[0].position));
        }
        return s;
    case stateTouch::STDragStart:
        return stateTouch::STDrag;
    case stateTouch::STDrag:
        if (!touchOne || touchTwo || (*touchOne)[0].phase == TouchPhase::Ended) {
            // Cleared before the report, so the event for STDragEnd carries a time of 0.
            touchOneStateTime = 0;
            return stateTouch::STDragEnd;
        }
        return s;
    case stateTouch::STDragEnd:
        return stateTouch::STdefault;
    default:
        return s;
    }
}

stateTouch GestureRecognizer::SwipeRule(stateTouch s) const {
    switch (s) {
    case stateTouch::STdefault:
        return touchOne && (*touchOne)[0].phase == TouchPhase::Moved ? stateTouch::STSwipeStart : s;
    case stateTouch::STSwipeStart:
        return stateTouch::STSwipe;
    case stateTouch::STSwipe: {
        // Also catches a finger lifted right after STSwipeStart: that frame still moves on to
        // STSwipe, and the next one finds no touch and ends the swipe.
        if (!touchOne || touchTwo) {
            return stateTouch::STSwipeEnd;
        }
        const TouchHistory& h = *touchOne;
        bool ended = h[0].phase == TouchPhase::Ended &&
                     (h[1].phase == TouchPhase::Stationary || h[1].phase == TouchPhase::Moved);
        return ended ? stateTouch::STSwipeEnd : s;
    }
    case stateTouch::STSwipeEnd:
        return stateTouch::STdefault;
    default:
        return s;
    }
}

void GestureRecognizer::ReportState() {
    // These stay zero when the first finger is no longer tracked, so an end state caused by losing
    // it reports a point at the origin.
    engine::Vec3 p1{}, d1{};
    if (touchOne) {
        p1 = ToVec3((*touchOne)[0].position);
        d1 = ToVec3((*touchOne)[0].deltaPosition);
    }
    if (IsZoomState(state)) {
        zoom_ = ZoomModel{static_cast<int>(state), p1, d1, {}, {}};
        if (touchTwo) {
            zoom_.point2 = ToVec3((*touchTwo)[0].position);
            zoom_.point2Delta = ToVec3((*touchTwo)[0].deltaPosition);
        }
        // The event carries the address of zoom_, which the next zoom report overwrites; a
        // listener that needs the values later must copy them.
        dispatcher_.Dispatch(EventGlobal::E_Zoom, &zoom_);
    } else {
        RaiseMotion(p1, d1);
    }
}

// Swipe and drag states raise their event with the point, its delta and the state time.
void GestureRecognizer::RaiseMotion(engine::Vec3 point, engine::Vec3 delta) {
    if (IsSwipeState(state)) {
        dispatcher_.Dispatch(EventGlobal::E_Swipe,
                             SwipeModel{static_cast<int>(state), point, delta, touchOneStateTime});
    } else if (EventGlobal drag = DragEvent(state); drag != EventGlobal::E_None) {
        dispatcher_.Dispatch(drag,
                             DragModel{static_cast<int>(state), point, delta, touchOneStateTime});
    }
}

void GestureRecognizer::RaiseTap(engine::Vec3 point, int tapCount) {
    // Lies above the limit of 0.15 in TapRule, so a short move cannot count as a tap again until a
    // new touch resets the time.
    touchOneStateMoveTime = 10.0f;
    ++tapGlobalCount;
    dispatcher_.Dispatch(EventGlobal::E_InputTap,
                         TapModel{static_cast<int>(state), point, tapCount, tapGlobalCount, false});
}

void GestureRecognizer::TapRule() {
    if (!touchOne) {
        return;
    }
    const TouchHistory& h = *touchOne;
    TouchPhase e2 = h[2].phase, e1 = h[1].phase, e0 = h[0].phase;
    if (e0 != TouchPhase::Ended) {
        return;
    }
    // Began followed directly by Ended is a tap, and so is Began, Stationary, Ended, however long
    // the rest. With Moved in between, the movement must stay under 0.15: at 0.02 a frame, seven
    // moving frames still make a tap and eight do not.
    bool tap =
        (e2 == TouchPhase::Began && e1 == TouchPhase::Stationary) || e1 == TouchPhase::Began ||
        (e2 == TouchPhase::Began && e1 == TouchPhase::Moved && touchOneStateMoveTime < 0.15f);
    if (tap) {
        RaiseTap(ToVec3(h[0].position), h[0].tapCount);
    }
}

// Raised on every frame in which the first finger rests, whatever the state. No minimum time is
// applied; the event carries the time so far.
void GestureRecognizer::HoldRule() {
    if (!touchOne || (*touchOne)[0].phase != TouchPhase::Stationary) {
        return;
    }
    dispatcher_.Dispatch(EventGlobal::E_InputHold,
                         HoldModel{static_cast<int>(state), ToVec3((*touchOne)[0].position),
                                   touchOneStateTime, false});
}

// --- mouse path ---

void GestureRecognizer::MousePath(float dt) {
    engine::Vec3 mouse = input_.MousePosition();
    bool held = input_.GetMouseButton(0);
    // NOTE: the scroll axis "Mouse ScrollWheel", read without a per-frame lookup by name.
    float wheel = input_.MouseScrollDelta();
    MouseState(held, checkHoveringUI({mouse.x, mouse.y}), wheel, mouse);
    ReportMouseState(wheel, mouse);
    // Dispatching is synchronous, so listeners may have changed the UI by now; tap and hold go by
    // what is under the pointer after they ran.
    bool hovering = checkHoveringUI({mouse.x, mouse.y});
    // A mouse tap is raised when the button goes down, not when it is released.
    if (held && !mouseOldStatus && !hovering) {
        RaiseTap(mouse, 1);
    }
    if (held && mouseOldStatus && !hovering) {
        // Holding starts on the frame after the press: at 0.02 a frame the events carry 0.02, 0.04
        // and so on. Releasing the button or hovering over blocking UI starts the count again.
        touchOneStateTime += dt;
        dispatcher_.Dispatch(EventGlobal::E_InputHold,
                             HoldModel{static_cast<int>(state), mouse, touchOneStateTime, false});
    } else {
        touchOneStateTime = 0;
    }
    // Stored last, because the press check and the movement above compare with the previous frame.
    mouseOldStatus = held;
    mouseOldPosition = mouse;
}

void GestureRecognizer::MouseState(bool held, bool hovering, float wheel, engine::Vec3 mouse) {
    using S = stateTouch;
    // A single turn of the wheel plays out over three frames: STZoomStart, then STZoom even though
    // the wheel is still, then STZoomEnd. Continued turning keeps STZoom.
    if (wheel != 0 && state == S::STdefault) {
        state = S::STZoomStart;
    } else if (state == S::STZoomEnd) {
        state = S::STdefault;
    } else if (state == S::STZoom && wheel == 0) {
        state = S::STZoomEnd;
    } else if (state == S::STZoomStart) {
        state = S::STZoom;
    }
    if (held && state == S::STdefault && !hovering) {
        TestDragObjectPosition(mouse);
        engine::Vec3 d = mouse - mouseOldPosition;
        // The step since the last frame must exceed one pixel on either axis: 2 starts a swipe,
        // exactly 1 does not, and slow steps are not added up.
        if (d.x < -1 || d.x > 1 || d.y < -1 || d.y > 1) {
            state = S::STSwipeStart;
            // Leaves before the switch, which would turn STSwipeStart into STSwipe before it was
            // ever reported.
            return;
        }
    }
    switch (state) {
    case S::STDragEnd:
        state = S::STdefault;
        break;
    case S::STDrag:
        if (!held) {
            state = S::STDragEnd;
        }
        break;
    case S::STDragStart:
        state = S::STDrag;
        break;
    case S::STSwipeEnd:
        state = S::STdefault;
        break;
    case S::STSwipe:
        if (!held) {
            state = S::STSwipeEnd;
        }
        break;
    case S::STSwipeStart:
        state = S::STSwipe;
        break;
    default:
        break;
    }
}

void GestureRecognizer::ReportMouseState(float wheel, engine::Vec3 mouse) {
    if (IsZoomState(state)) {
        if (state == stateTouch::STZoomStart) {
            // The two imitated fingers start 200 above and below the pointer. A wheel value of 0.1
            // moves each by 10, giving offsets of 210 and -210 with deltas of 10 and -10.
            mouseOldzoom = 200;
        }
        mouseOldzoom += wheel * 100;
        engine::Vec3 offset{0, mouseOldzoom, 0};
        zoom_ = ZoomModel{static_cast<int>(state),
                          mouse + offset,
                          {0, wheel * 100, 0},
                          mouse - offset,
                          {0, wheel * -100, 0}};
        dispatcher_.Dispatch(EventGlobal::E_Zoom, &zoom_);
        return;
    }
    if (state == stateTouch::STDragStart) {
        // Makes the first drag event report no movement.
        mouseOldPosition = mouse;
    }
    RaiseMotion(mouse, mouse - mouseOldPosition);
}

} // namespace app
