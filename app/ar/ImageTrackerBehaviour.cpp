/*
 * Each frame runs a fixed pipeline: the camera's lens values go to the recogniser, then the newest
 * frame, then every target still tracked gets its pose. The recogniser and targets_ hold the same
 * targets in parallel, so attaching, detaching and destruction must update both. Awake has to run
 * before Update does any work, because it fetches the camera service.
 */
#include "app/ar/ImageTrackerBehaviour.hpp"

#include "app/ar/ImageTargetController.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>

namespace app {

void ar::RegisterImageTrackerBehaviour() {
    engine::TypeRegistry::Register<ImageTrackerBehaviour>("ImageTrackerBehaviour")
        .Field("startOnAwake", &ImageTrackerBehaviour::startOnAwake)
        .Method("StartTracker", &ImageTrackerBehaviour::StartTracker)
        .Method("StopTracker", &ImageTrackerBehaviour::StopTracker);
}

ImageTrackerBehaviour::ImageTrackerBehaviour()
    : tracker_(std::make_unique<device::ImageTracker>()) {
    // This reserves room up front and sets no limit; a 65th target only makes the vector grow.
    targets_.reserve(64);
}

ImageTrackerBehaviour::~ImageTrackerBehaviour() = default;

void ImageTrackerBehaviour::Awake() {
    camera_ = &GetWorld().GetService<device::CameraService>();
    if (startOnAwake) {
        StartTracker();
    }
}

void ImageTrackerBehaviour::StartTracker() {
    tracker_->Start();
}

void ImageTrackerBehaviour::StopTracker() {
    tracker_->Stop();
}

// The recogniser gets the call even for a target already listed; the search only keeps a second
// reference out of targets_, which would pose the same target twice a frame.
void ImageTrackerBehaviour::Attach(ImageTargetController& target) {
    tracker_->Attach(target.Target());
    if (std::none_of(
            targets_.begin(), targets_.end(),
            [&](const engine::Ref<ImageTargetController>& r) { return r.Get() == &target; })) {
        targets_.emplace_back(&target);
    }
}

// The sweep also drops references whose target is gone, so the list does not fill up with empty
// entries.
void ImageTrackerBehaviour::Detach(ImageTargetController& target) {
    tracker_->Detach(target.Target());
    std::erase_if(targets_, [&](const engine::Ref<ImageTargetController>& r) {
        return r.Get() == &target || !r;
    });
}

void ImageTrackerBehaviour::Update() {
    // A frame is handled once: when the camera has delivered nothing new, recognition and posing
    // are both skipped and targets keep their last pose.
    if (!camera_ || !tracker_->IsRunning() || !camera_->FrameIsNew()) {
        return;
    }
    device::CameraLens lens = camera_->Lens();
    // The intrinsics are refreshed before each processed frame, so a change of lens or frame size
    // applies to the very frame it belongs to.
    tracker_->SetCameraIntrinsics({lens.fx, lens.fy, lens.cx, lens.cy, lens.width, lens.height});
    tracker_->ProcessFrame(*camera_->Frame());
    // NOTE: found handlers may have placed or removed content; poses go on whatever is there now.
    for (const engine::Ref<ImageTargetController>& ref : targets_) {
        if (ImageTargetController* target = ref.Get(); target && target->IsTracked()) {
            // Poses are relative to the camera, and this component's own transform stands for it,
            // so the component must sit where the camera is.
            target->ApplyPose(GetTransform());
        }
    }
}

// Targets may outlive this component, so each is taken out of the recogniser before the list is
// emptied and the recogniser stopped.
void ImageTrackerBehaviour::OnDestroy() {
    for (const engine::Ref<ImageTargetController>& ref : targets_) {
        if (ImageTargetController* target = ref.Get()) {
            tracker_->Detach(target->Target());
        }
    }
    targets_.clear();
    tracker_->Stop();
}

} // namespace app
