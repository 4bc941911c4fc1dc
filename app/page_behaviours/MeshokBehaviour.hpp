#pragma once
// The sack of the gift game: every collider that enters its trigger volume is told to the game
// ("E_MeshokTriggerEnter" with the collider).
#include "app/core/EventKey.hpp"
#include "engine/scene/Component.hpp"

namespace app {

class MeshokBehaviour : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    EventKey enter_{"E_MeshokTriggerEnter"};
};

} // namespace app
