#pragma once
// Material-property writers fed every frame, their property ids taken once on the first frame:
//   VFXMaterialChenger   a float (normally animated) into every material of a renderer;
//   VFXMaterialPosition  a transform's world position into a projector's (or given) material;
//   VFXPlanePortal       a transform's world position, (0, 0, 0, 1) without one, into materials.
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <memory>
#include <string>
#include <vector>

namespace app {

class VFXMaterialChenger : public engine::Component {
  public:
    std::string Name;
    float material_float = 0;
    engine::Ref<engine::MeshRenderer> MeshRenderer;

  protected:
    void Start() override;
    void Update() override;

  private:
    int id_ = -1;
};

class VFXMaterialPosition : public engine::Component {
  public:
    std::string Name;
    engine::Ref<engine::SceneObject> pos;
    std::shared_ptr<engine::Material> mat;

  protected:
    void Start() override;
    void Update() override;

  private:
    int id_ = -1;
};

class VFXPlanePortal : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Material>> mat;
    engine::Ref<engine::SceneObject> Obj;
    std::string Name;

  protected:
    void Start() override;
    void Update() override;

  private:
    int id_ = -1;
};

} // namespace app
