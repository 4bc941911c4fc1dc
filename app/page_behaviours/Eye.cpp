/*
 * Moves a UI element among corner points and numbers a set of star objects. Eye handles a due jump
 * first and then eases towards LDPos, so a jumped element already starts back in the same frame.
 * Stars idles until its flag is set, makes one pass over its children and clears the flag.
 */
#include "app/page_behaviours/Eye.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace app {

void page_behaviours::RegisterEye() {
    engine::TypeRegistry::Register<Eye>("Eye")
        .Field("RUPos", &Eye::RUPos)
        .Field("LUPos", &Eye::LUPos)
        .Field("RDPos", &Eye::RDPos)
        .Field("LDPos", &Eye::LDPos)
        .Field("larp", &Eye::larp)
        .Field("MaxPause", &Eye::MaxPause)
        .Field("timeWait", &Eye::timeWait);
    engine::TypeRegistry::Register<Stars>("Stars").Field("init", &Stars::init);
}

void Eye::Start() {
    // Computed once, for points that form an upright rectangle: RUPos (4, 2), LUPos (0, 2) and
    // RDPos (4, -2) give (2, 0).
    center = {(RUPos.x + LUPos.x) / 2, (RUPos.y + RDPos.y) / 2};
}

void Eye::Update() {
    const float dt = GetWorld().GetTime().deltaTime;
    // The share of the remaining distance covered this frame: 0.02 s with larp 0.1 gives 0.002.
    // The cap at 1 prevents overshooting.
    float t = std::min(dt * larp, 1.0f);
    if (t < 0) {
        t = 0.01f;
    }
    timeWait += dt;
    engine::Vec3& p = GetTransform().localPosition;
    if (timeWait > MaxPause) {
        timeWait = 0;
        // Five draws in this order; a later success overrides an earlier one.
        const std::array<std::pair<float, engine::Vec2>, 5> jumps{
            {{0.2f, center}, {0.2f, LUPos}, {0.2f, RUPos}, {0.4f, RDPos}, {0.4f, LDPos}}};
        engine::Random& random = GetWorld().GetRandom();
        for (const auto& [below, point] : jumps) {
            // No break here, so later points are favoured: with uniform draws from 0 to 1, LDPos
            // wins 40% of the time and RDPos 0.4 * 0.6 = 24%.
            if (random.Value() < below) {
                p = {point.x, point.y, 0};
            }
        }
    }
    const float f = std::clamp(t, 0.0f, 1.0f);
    p = {p.x + (LDPos.x - p.x) * f, p.y + (LDPos.y - p.y) * f, p.z + (0 - p.z) * f};
}

void Stars::Update() {
    if (!init) {
        return;
    }
    // Emptied first, so a repeated request does not list the children twice.
    transformFind.clear();
    const auto& children = Object().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->SetName("Star_" + std::to_string(i));
        transformFind.emplace_back(children[i]->GetComponent<engine::RectTransform>());
    }
    init = false;
}

} // namespace app
