#pragma once
// The view on the AR camera's root: hands its image tracker to whoever asks on the bus and starts
// and stops it on request.
#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/core/BaseMediator.hpp"
#include "app/core/BaseView.hpp"
#include "engine/scene/Ref.hpp"

namespace app {

class EasyARCameraView : public BaseView {
  public:
    // May be set in the template; otherwise the first one on the object or its children.
    engine::Ref<ImageTrackerBehaviour> imageTracker;

    void LoadView();
    void RemoveView();
    void OnGetImageTracker();
    void StartTracking();
    void StopTracking();
};

class EasyARCameraMediator : public BaseMediator {
  public:
    EasyARCameraView* view = nullptr;
    void OnRegister() override;
    void OnRemove() override;
};

} // namespace app
