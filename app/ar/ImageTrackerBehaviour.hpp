#pragma once
// The image tracker of the AR camera: a component holding the recogniser, fed the camera's newest
// frame during its per-frame update while running. Found and lost notifications and the poses of
// tracked targets reach the scene inside that update, on the main thread.
#include "device/tracker/ImageTracker.hpp"
#include "engine/scene/Component.hpp"

#include <memory>
#include <vector>

namespace device {
class CameraService;
}

namespace app {

class ImageTargetController;

class ImageTrackerBehaviour : public engine::Component {
  public:
    // Whether the tracker runs from the start, before anyone starts it.
    bool startOnAwake = false;

    ImageTrackerBehaviour();
    ~ImageTrackerBehaviour() override;

    void StartTracker();
    void StopTracker();
    bool IsRunning() const { return tracker_->IsRunning(); }

    // Attaching twice is harmless; a target that cannot load stays attached but inactive.
    void Attach(ImageTargetController& target);
    void Detach(ImageTargetController& target);
    int AttachedCount() const { return tracker_->AttachedCount(); }
    device::ImageTracker& Tracker() { return *tracker_; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    std::unique_ptr<device::ImageTracker> tracker_;
    std::vector<engine::Ref<ImageTargetController>> targets_;
    device::CameraService* camera_ = nullptr;
};

} // namespace app
