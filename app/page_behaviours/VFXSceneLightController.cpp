/*
 * Makes lamps glow in two alternating groups. Start gathers materials and halos into lampMat and
 * Halo; Update sets them from the parity of their index and LampControll, which flips between 0
 * and 1 whenever _timer reaches Timer.
 */
#include "app/page_behaviours/VFXSceneLightController.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void page_behaviours::RegisterVFXSceneLightController() {
    using C = VFXSceneLightController;
    engine::TypeRegistry::Register<C>("VFXSceneLightController")
        .Field("Lamps", &C::Lamps)
        .Field("Timer", &C::Timer)
        .Field("LampControll", &C::LampControll);
}

namespace {
const int PowerMagic = engine::Material::PropertyToId("PowerMagic");
}

void VFXSceneLightController::Start() {
    for (const auto& ref : Lamps) {
        engine::SceneObject* lamp = ref.Get();
        if (!lamp) {
            continue;
        }
        if (auto* renderer = lamp->GetComponent<engine::MeshRenderer>();
            renderer && !renderer->SharedMaterials().empty()) {
            renderer->GetMaterial();
            lampMat.push_back(renderer->SharedMaterials().front());
        }
        // NOTE: a lamp without a child has no halo; its entry stays empty and is skipped.
        Halo.emplace_back(lamp->ChildCount() > 0 ? lamp->Child(0) : nullptr);
    }
}

void VFXSceneLightController::Update() {
    for (size_t i = 0; i < lampMat.size(); ++i) {
        // With LampControll at 0, indexes 0, 2 and 4 glow and 1 and 3 are dark; at 1 it is the
        // other way round.
        const bool glows = static_cast<int>(i % 2) == LampControll;
        lampMat[i]->SetFloat(PowerMagic, glows ? 1.0f : 0.0f);
        if (i < Halo.size()) {
            if (engine::SceneObject* halo = Halo[i].Get()) {
                halo->SetActive(glows);
            }
        }
    }
    _timer += GetWorld().GetTime().deltaTime;
    if (_timer >= Timer) {
        // Time beyond Timer is dropped, not carried over: with Timer at 1 and frames of 0.3 s,
        // each turn lasts 1.2 s. The flipped value takes effect in the next Update.
        _timer = 0;
        LampControll = LampControll == 1 ? 0 : 1;
    }
}

} // namespace app
