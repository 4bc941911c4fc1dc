#pragma once
// Shader values written every frame: DisapireController a float (normally animated) into
// several materials, SpeedControll a steadily growing float into one. Materials without the
// property are left alone.
#include "engine/render/Material.hpp"
#include "engine/scene/Component.hpp"

#include <memory>
#include <string>
#include <vector>

namespace app {

class DisapireController : public engine::Component {
  public:
    std::string Name;
    std::vector<std::shared_ptr<engine::Material>> mat;
    float value = 0;

  protected:
    void Start() override;
    void Update() override;

  private:
    int id_ = -1;
};

class SpeedControll : public engine::Component {
  public:
    float speed = 0;
    std::string name;
    std::shared_ptr<engine::Material> mat;
    float speedControl = 0;

  protected:
    void Start() override;
    void Update() override;

  private:
    int id_ = -1;
};

} // namespace app
