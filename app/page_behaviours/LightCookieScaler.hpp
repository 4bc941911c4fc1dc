#pragma once
// Keeps a light's cookie and range, or a projector's size and far plane, in proportion to the
// overall scale of its object, so they grow and shrink with the page content (content placed at
// three times its size gets cookies three times as large).
//
// Set-up (ReInitialise) stores the sizes per unit of scale. It runs when the component is made,
// before the loader gives the content its size, unless the template already holds its results
// (activePrevious set, with the stored values). Content made at scale 0 has no size per unit of
// scale yet: set-up then waits for the first frame on which the object has a size.
#include "engine/render/Light.hpp"
#include "engine/render/Projector.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class LightCookieScaler : public engine::Component {
  public:
    bool active = true;
    bool activePrevious = false;
    engine::Ref<engine::Light> thisLight;
    engine::Ref<engine::Projector> thisProjector;
    int emmiterType = 0;
    float defaultGlobalScale = 1;
    float defaultCookieSize = 1;
    float defaultRange = 10;
    float defaultFarPlane = 100;
    float defaultProjectorSize = 1;
    float currantGlobalScale = 1;
    float ratio_1 = 1;
    float ratio_2 = 1;

    void ReInitialise();
    // The own local x-scale times that of the object and all its ancestors (the own one twice).
    float GlobalScale() const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    bool reported_ = false;
    bool awaitingScale_ = false;
};

} // namespace app
