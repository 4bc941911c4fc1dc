#pragma once
// Makes a camera object follow this object's world position and rotation every frame; a second
// after the start the camera joins this object's parent.
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class CameraLerp : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> camera;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine JoinParent();
};

} // namespace app
