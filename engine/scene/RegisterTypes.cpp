/*
 * Calls RegisterRectTransform once, however often it runs, by initializing a local static.
 */
#include "engine/scene/RegisterTypes.hpp"

namespace engine::scene {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterRectTransform();
        return true;
    }();
}

} // namespace engine::scene
