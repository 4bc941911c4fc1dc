/*
 * Drifts a cloud sideways, wraps it at the limits and fades it back in. Its last position is kept
 * under the object's name, so a cloud created later with that name continues from there.
 */
#include "app/page_behaviours/Cloud.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>

namespace app {

void page_behaviours::RegisterCloud() {
    engine::TypeRegistry::Register<Cloud>("Cloud")
        .Field("limitCoord", &Cloud::limitCoord)
        .Field("speed", &Cloud::speed)
        .Field("move", &Cloud::move);
}

void Cloud::Start() {
    rtr = GetComponent<engine::RectTransform>();
    engine::Vec3& p = GetTransform().localPosition;
    // Inserts the current position only if the name is new; objects with the same name share one
    // entry.
    auto [entry, fresh] = positions.try_emplace(Object().Name(), engine::Vec2{p.x, p.y});
    if (!fresh) {
        p = {entry->second.x, entry->second.y, 0};
    }
    entry->second = {p.x, p.y};
    // NOTE: entries are never erased, so the pointer stays good for the process.
    stored_ = &entry->second;
    img = rtr ? rtr->GetComponent<engine::Image>() : nullptr;
}

void Cloud::Update() {
    if (!move) {
        return;
    }
    engine::Vec3& p = GetTransform().localPosition;
    engine::Image* image = img.Get();
    if (p.x > limitCoord || p.x < -limitCoord) {
        // Re-enters one unit inside the opposite edge: with a limit of 100, x = 100.5 becomes -99,
        // which does not wrap straight back.
        p = {p.x > limitCoord ? 1 - limitCoord : limitCoord - 1, p.y, 0};
        if (image) {
            image->color = {1, 1, 1, 0};
        }
    }
    const float dt = GetWorld().GetTime().deltaTime;
    // The fade runs only in the middle half, -50 to 50 for a limit of 100, and takes three seconds
    // from clear to opaque.
    if (image && image->color.a != 1 && -0.5f * limitCoord < p.x && p.x < 0.5f * limitCoord) {
        // NOTE: held at 1 so a cloud is never drawn more than opaque.
        image->color = {1, 1, 1, std::min(image->color.a + dt / 3, 1.0f)};
    }
    p = {p.x + speed * dt, p.y, 0};
    if (stored_) {
        *stored_ = {p.x, p.y};
    }
}

} // namespace app
