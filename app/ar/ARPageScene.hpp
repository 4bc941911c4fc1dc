#pragma once
// Puts a page's own scene into the content template the loader placed on the page: the template
// at `folder` + the page's target name, made at once as a child of this object (so the page's
// offset and scale, and the loader's rules for its game, apply to it). The template's own
// children are the placeholder: a page without a scene of its own shows them, a page with one
// has them switched off.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/SceneObject.hpp"

#include <string>
#include <string_view>

namespace app {

class ARPageScene : public engine::Component {
  public:
    static constexpr std::string_view DefaultFolder = "Prefabs/ARContent/Pages/";
    std::string folder{DefaultFolder};

    // The page's scene, once made.
    engine::SceneObject* Scene() const { return scene_.Get(); }

  protected:
    void Awake() override;

  private:
    engine::Ref<engine::SceneObject> scene_;
};

} // namespace app
