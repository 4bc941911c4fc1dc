#pragma once
// Lays a picture (its material's main texture, tinted by its colour, laid down by its alpha
// mode) onto the page plane above it in the hierarchy (PagePlane), within its frustum along the
// object's +z: perspective by a vertical field of view, or orthographic by a half height. The
// picture's top edge lies along the object's +y. Defaults are in SceneDefaults.hpp.
#include "engine/render/Material.hpp"
#include "engine/render/SceneDefaults.hpp"
#include "engine/scene/Component.hpp"

#include <memory>

namespace engine {

class Projector : public Component {
  public:
    std::shared_ptr<Material> material;
    bool orthographic = false;
    float orthographicSize = SceneDefaults::ProjectorOrthographicSize;
    float fieldOfView = SceneDefaults::ProjectorFieldOfView;
    float aspectRatio = SceneDefaults::ProjectorAspectRatio;
    float nearClipPlane = SceneDefaults::ProjectorNearClipPlane;
    float farClipPlane = SceneDefaults::ProjectorFarClipPlane;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
