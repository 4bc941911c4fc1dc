/*
 * Passes each collider that enters the trigger on as an event, by address and without filtering;
 * the type is registered with no fields.
 */
#include "app/page_behaviours/MeshokBehaviour.hpp"

#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterMeshokBehaviour() {
    engine::TypeRegistry::Register<MeshokBehaviour>("MeshokBehaviour");
}

void MeshokBehaviour::OnTriggerEnter(engine::Collider& other) {
    MainContextView::DispatchStrangeEvent(enter_, &other);
}

} // namespace app
