#include "app/ar/ImageTargetController.hpp"

#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ar::RegisterImageTargetController() {
    engine::TypeRegistry::Register<ImageTargetController>("ImageTargetController");
}

ImageTargetController::ImageTargetController() {
    target_.onFound.ConnectOwned(*this, [this](device::ImageTarget&) { NotifyFound(); });
    target_.onLost.ConnectOwned(*this, [this](device::ImageTarget&) { NotifyLost(); });
}

ImageTargetController::~ImageTargetController() = default;

void ImageTargetController::SetDataSource(device::TargetPathKind kind, std::string path) {
    target_.SetStreamingRoot(GetWorld().GetService<engine::Assets>().Root() / "StreamingAssets");
    target_.SetDataSource(kind, std::move(path));
}

void ImageTargetController::AttachTo(ImageTrackerBehaviour* tracker) {
    if (ImageTrackerBehaviour* old = tracker_.Get(); old && old != tracker) {
        old->Detach(*this);
    }
    tracker_ = tracker;
    if (tracker) {
        tracker->Attach(*this);
    }
}

ImageTrackerBehaviour* ImageTargetController::Tracker() const {
    return tracker_.Get();
}

void ImageTargetController::NotifyFound() {
    tracked_ = true;
    onFound.Emit();
}

void ImageTargetController::NotifyLost() {
    tracked_ = false;
    onLost.Emit();
}

void ImageTargetController::ApplyPose(const engine::Transform& camera) {
    const device::TargetPose& pose = target_.Pose();
    // FIXME: the content is placed by the flat part's pose only; on a curled page what lies on
    // its bent part (and the paper's glows) should follow pose.bend (TargetPose::Project), which
    // needs the painter to draw the page plane in strips across the bend.
    engine::Transform& t = GetTransform();
    t.SetPosition(camera.TransformPoint(pose.position));
    t.SetRotation(camera.Rotation() * pose.rotation);
}

void ImageTargetController::OnDestroy() {
    if (ImageTrackerBehaviour* tracker = tracker_.Get()) {
        tracker->Detach(*this);
    }
    tracker_ = nullptr;
}

} // namespace app
