#include "app/page_behaviours/ParallaxComponent.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void page_behaviours::RegisterParallaxComponent() {
    engine::TypeRegistry::Register<ParallaxComponent>("ParallaxComponent")
        .Field("parallaxPictures", &ParallaxComponent::parallaxPictures)
        .Field("offset", &ParallaxComponent::offset)
        .Field("boardSize", &ParallaxComponent::boardSize);
    engine::TypeRegistry::Register<ParallaxMaterial>("ParallaxMaterial")
        .Field("BGmaterial", &ParallaxMaterial::BGmaterial)
        .Field("offsetSize", &ParallaxMaterial::offsetSize);
}

engine::Vec2 DeviceTilt(engine::World& world) {
    // NOTE: held arrow keys stand in for tilting on the desktop, the mouse does not: there it is
    // the finger (taps, holds, swipes, drags), and a pointer moved to tap a card would sway the
    // layers.
    const engine::Input& input = world.GetService<engine::Input>();
    using engine::KeyCode;
    const float x = (input.GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) -
                    (input.GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    const float y = (input.GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) -
                    (input.GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
    if (x != 0 || y != 0) {
        return {x, y};
    }
    const engine::Vec3 a = input.Acceleration();
    return {a.x, a.y};
}

void ParallaxComponent::Start() {
    startPosition.clear();
    for (const auto& picture : parallaxPictures) {
        startPosition.push_back(picture ? picture->GetTransform().localPosition : engine::Vec3{});
    }
}

namespace {

// One axis: moves by offset * a * w while the unscaled step stays strictly inside the board.
float Shift(float value, float start, float a, float w, float offset, float board) {
    const float probe = value + a * w;
    if (start - board * w < probe && probe < start + board * w) {
        return value + offset * a * w;
    }
    return value;
}

} // namespace

void ParallaxComponent::Update() {
    const engine::Vec2 a = DeviceTilt(GetWorld());
    const size_t n = std::min(parallaxPictures.size(), startPosition.size());
    for (size_t i = 0; i < n; ++i) {
        engine::RectTransform* picture = parallaxPictures[i].Get();
        if (!picture) {
            continue;
        }
        const float w = static_cast<float>(i);
        const engine::Vec3 start = startPosition[i];
        engine::Vec3& p = picture->GetTransform().localPosition;
        p.x = Shift(p.x, start.x, a.x, w, offset, boardSize);
        p.y = Shift(p.y, start.y, a.y, w, offset, boardSize);
    }
}

void ParallaxMaterial::Update() {
    static const int TexB = engine::Material::PropertyToId("_TexB");
    if (BGmaterial) {
        const engine::Vec2 a = DeviceTilt(GetWorld());
        BGmaterial->SetTextureOffset(TexB, {a.x * offsetSize, a.y * offsetSize});
    }
}

} // namespace app
