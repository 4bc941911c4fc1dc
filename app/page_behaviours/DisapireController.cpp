/*
 * Writes component floats into material properties on every frame. Both components turn their
 * property name into an id in Start and use that id in Update, so a name changed later has no
 * effect.
 */
#include "app/page_behaviours/DisapireController.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/anim/AnimProperties.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void page_behaviours::RegisterDisapireController() {
    engine::TypeRegistry::Register<DisapireController>("DisapireController")
        .Field("Name", &DisapireController::Name)
        .Field("mat", &DisapireController::mat)
        .Field("value", &DisapireController::value);
    // The animation registration repeats the type and field names used above, so a rename has to
    // change both.
    engine::AnimProperties::RegisterFloat<DisapireController>("DisapireController", "value",
                                                              &DisapireController::value);
    engine::TypeRegistry::Register<SpeedControll>("SpeedControll")
        .Field("speed", &SpeedControll::speed)
        .Field("name", &SpeedControll::name)
        .Field("mat", &SpeedControll::mat)
        .Field("speedControl", &SpeedControll::speedControl);
}

void DisapireController::Start() {
    id_ = engine::Material::PropertyToId(Name);
}

void DisapireController::Update() {
    for (const auto& m : mat) {
        if (m && m->HasProperty(id_)) {
            m->SetFloat(id_, value);
        }
    }
}

void SpeedControll::Start() {
    id_ = engine::Material::PropertyToId(name);
}

void SpeedControll::Update() {
    // The sum starts from the registered field's value and grows even without a material: speed
    // 0.5 in a 0.02 s frame adds 0.01.
    speedControl += GetWorld().GetTime().deltaTime * speed;
    if (mat && mat->HasProperty(id_)) {
        mat->SetFloat(id_, speedControl);
    }
}

} // namespace app
