#pragma once
// Fills the UI text on its object with the application's version and the device's model:
// "version: 1.0.0 device: ThinkPad X1". Without a text on the object it logs
// "Text component missing!" and stays off.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <string>

namespace engine {
class Text;
}

namespace app {

class versiontext : public engine::Component {
  public:
    engine::Ref<engine::Text> _textComponent;

    std::string getVersion() const;

  protected:
    void Awake() override;
    void OnEnable() override;
};

} // namespace app
