/*
 * Answers device and screen questions from the services of the current world, with false or an
 * empty rectangle when there is none.
 */
#include "app/core/DeviceTools.hpp"

#include "device/info/Info.hpp"
#include "engine/platform/Screen.hpp"

namespace app {

bool DeviceTools::isDevice() {
    engine::World* world = engine::World::Current();
    return world != nullptr && world->GetService<device::Info>().IsTouchDevice();
}

engine::Rect DeviceTools::ScreenRect(float left, float top, float width, float height) {
    engine::World* world = engine::World::Current();
    if (!world) {
        return {};
    }
    const engine::Screen& screen = world->GetService<engine::Screen>();
    // Scales by the last pixel index: on a 1920-wide screen left 0.5 gives 959.5.
    float w = static_cast<float>(screen.Width() - 1);
    float h = static_cast<float>(screen.Height() - 1);
    return {w * left, h * top, w * width, h * height};
}

} // namespace app
