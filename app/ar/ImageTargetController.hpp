#pragma once
// The scene side of one image target: a component on the target's object that holds the
// recogniser's target (data source, loaded data), is attached to an image tracker, keeps the
// tracked flag, raises its signals when the page is found and lost, and carries the page's pose
// on its transform while tracked. Content placed under the object sits on the page.
#include "device/tracker/ImageTarget.hpp"
#include "engine/base/Signal.hpp"
#include "engine/scene/Component.hpp"

#include <string>

namespace engine {
class Transform;
}

namespace app {

class ImageTrackerBehaviour;

class ImageTargetController : public engine::Component {
  public:
    ImageTargetController();
    ~ImageTargetController() override;

    // Where the target data comes from; set before the target is attached (it loads then).
    void SetDataSource(device::TargetPathKind kind, std::string path);
    const std::string& Path() const { return target_.Path(); }
    device::TargetPathKind PathKind() const { return target_.PathKind(); }

    // Attaches to `tracker` (detaching from an earlier one); null detaches.
    void AttachTo(ImageTrackerBehaviour* tracker);
    ImageTrackerBehaviour* Tracker() const;

    bool IsTracked() const { return tracked_; }
    // The tracked target's name: the data file's name without folder and extension.
    const std::string& TargetName() const { return target_.Name(); }
    device::ImageTarget& Target() { return target_; }

    engine::Signal<> onFound;
    engine::Signal<> onLost;

    // The recogniser's notifications (tests call them to stand in for a camera).
    void NotifyFound();
    void NotifyLost();

    // Places the object at the page's pose, seen from `camera`.
    void ApplyPose(const engine::Transform& camera);

  protected:
    void OnDestroy() override;

  private:
    device::ImageTarget target_;
    engine::Ref<ImageTrackerBehaviour> tracker_;
    bool tracked_ = false;
};

} // namespace app
