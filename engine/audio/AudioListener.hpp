#pragma once
// The ear of the scene, usually on the camera. Sources are mixed to the output only while an
// enabled listener is active; without one they still advance but nothing is heard.
#include "engine/scene/Component.hpp"

namespace engine {

class AudioListener : public Component {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
