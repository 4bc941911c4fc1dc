/*
 * Turns raw input into one PointerSample; as soon as a touch exists the function returns without
 * reading the mouse, so the two sources never mix in one sample.
 */
#include "app/page_behaviours/PrimaryPointer.hpp"

#include "engine/input/Input.hpp"

namespace app {

PointerSample PrimaryPointer(const engine::Input& input) {
    PointerSample p;
    if (input.TouchCount() > 0) {
        const engine::Touch& touch = input.GetTouch(0);
        p.down = touch.phase == engine::TouchPhase::Began;
        p.up =
            touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
        // A touch that began and one that rests are both held; one that ended or was cancelled
        // gives up alone.
        p.held = !p.up;
        p.position = touch.position;
        return p;
    }
    p.down = input.GetMouseButtonDown(0);
    p.held = input.GetMouseButton(0);
    p.up = input.GetMouseButtonUp(0);
    const engine::Vec3 mouse = input.MousePosition();
    p.position = {mouse.x, mouse.y};
    return p;
}

} // namespace app
