#pragma once
// Turns raw touches (or, without a touch screen, the mouse) into gesture events once per
// frame: tap, hold, swipe, two-finger zoom and the drag states. Tracks at most two fingers with
// a short phase history each, ignores touches that begin on UI elements tagged "blockForTouch",
// and runs the `stateTouch` machine. Owned by the context's input root, which calls
// UpdateMainContextInput() every frame after the back-key check. Main thread only.
#include "app/core/EventDispatcher.hpp"
#include "engine/base/Math.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/EventSystem.hpp"

#include <array>
#include <vector>

namespace app {

enum class stateTouch : int {
    STdefault = 0,
    STZoomStart = 1,
    STZoom = 2,
    STZoomEnd = 3,
    STSwipeStart = 4,
    STSwipe = 5,
    STSwipeEnd = 6,
    STDragStart = 7,
    STDrag = 8,
    STDragEnd = 9,
};

// Gesture payloads; positions are screen pixels, z = 0 for touches.
struct TapModel {
    int stateT = 0;
    engine::Vec3 point1{};
    int tapCount = 0;
    int tapGlobalCount = 0;
    bool isTapOnDragObject = false;
};

struct HoldModel {
    int stateT = 0;
    engine::Vec3 point1{};
    float EventTime = 0;
    bool isHoldOnDragObject = false;
};

struct SwipeModel {
    int state = 0;
    engine::Vec3 point1{};
    engine::Vec3 point1Delta{};
    float EventTime = 0;
};

struct DragModel {
    int stateT = 0;
    engine::Vec3 point1{};
    engine::Vec3 point1Delta{};
    float EventTime = 0;
};

struct ZoomModel {
    int state = 0;
    engine::Vec3 point1{};
    engine::Vec3 point1Delta{};
    engine::Vec3 point2{};
    engine::Vec3 point2Delta{};
};

class GestureRecognizer {
  public:
    // Entry 0 is the finger's latest record; entry 1 the last record of the phase before.
    using TouchHistory = std::array<engine::Touch, 5>;

    GestureRecognizer(engine::World& world, EventDispatcher& dispatcher);

    // One frame: the touch path on a touch device, the mouse path otherwise.
    void UpdateMainContextInput();

    bool checkHoveringUI(engine::Vec2 position);
    const std::vector<engine::RaycastResult>& GetUIRaycastResults(engine::Vec2 position);
    bool TestDragObjectPosition(engine::Vec3 ScreenPoint) const {
        (void)ScreenPoint;
        return false;
    }
    // NOTE: subscribed to nothing, so E_ResetMainContextInput has no effect.
    void ResetMainContextInput(const EventRecord& evt) { (void)evt; }

    stateTouch state = stateTouch::STdefault;
    TouchHistory* touchOne = nullptr;
    int touchOneFingerID = -1;
    float touchOneStateTime = 0;
    float touchOneStateMoveTime = 0;
    TouchHistory* touchTwo = nullptr;
    int touchTwoFingerID = -1;
    bool touchOneOverBlockingUI = false;
    bool touchTwoOverBlockingUI = false;

    static inline TouchHistory touchClear1{};
    static inline TouchHistory touchClear2{};
    static inline bool mouseOldStatus = false;
    static inline engine::Vec3 mouseOldPosition{};
    static inline float mouseOldzoom = 0;
    static inline int tapGlobalCount = 0;
    static inline std::vector<engine::RaycastResult> tempRaycastResults;

  private:
    void TouchPath(float dt);
    void UpdateHistories(float dt);
    void UpdateSecondFinger();
    stateTouch ZoomRule(stateTouch s) const;
    stateTouch DragRule(stateTouch s);
    stateTouch SwipeRule(stateTouch s) const;
    void ReportState();
    void TapRule();
    void HoldRule();
    void MousePath(float dt);
    void MouseState(bool held, bool hovering, float wheel, engine::Vec3 mouse);
    void ReportMouseState(float wheel, engine::Vec3 mouse);
    void RaiseTap(engine::Vec3 point, int tapCount);
    void RaiseMotion(engine::Vec3 point, engine::Vec3 delta);

    engine::World& world_;
    EventDispatcher& dispatcher_;
    engine::Input& input_;
    // NOTE: the one payload that does not fit a payload's inline storage; sent by pointer so
    // a frame allocates nothing. Filled afresh for every event; a listener that keeps the
    // values copies them.
    ZoomModel zoom_;
};

} // namespace app
