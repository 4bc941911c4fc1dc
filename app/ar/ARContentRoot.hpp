#pragma once
// Keeps a page scene's root on the world centre object and at most one such root alive: a newer
// root removes the others, and a second child replaces the first.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/SceneObject.hpp"

#include <cstdint>

namespace app {

class ARContentRoot : public engine::Component {
  public:
    bool enableLerp = false;
    float lerpPosition = 12;
    float lerpRotation = 12;
    engine::Ref<engine::SceneObject> WorldCenter;

    void CheckDublicates();

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    uint64_t searchedAt_ = UINT64_MAX; // the world's findable version when none was found
};

} // namespace app
