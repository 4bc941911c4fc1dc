#pragma once
// Opens the camera when its object is created and keeps frames coming: the component a camera
// template carries so the camera runs as soon as the template is placed.
#include "engine/scene/Component.hpp"

#include <string>

namespace device {

class CameraFeed : public engine::Component {
  public:
    // Source name ("" = the service's default, e.g. the command line's choice).
    std::string source;
    bool openOnAwake = true;
    bool playOnAwake = true;

  protected:
    void Awake() override;
};

} // namespace device
