#pragma once
// Puts the camera's frames behind the AR camera's view and keeps the render camera's field of
// view equal to what the frame shows, so content placed on a page lines up with the paper.
#include "engine/scene/Component.hpp"

namespace engine {
class Camera;
}
namespace device {
class CameraService;
}

namespace app {

class ARCameraBackground : public engine::Component {
  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    engine::Camera* camera_ = nullptr;
    device::CameraService* feed_ = nullptr;
};

// Writes the page's target name into the text on its object: the caption of a page scene.
class ARPageCaption : public engine::Component {
  protected:
    void Start() override;
};

} // namespace app
