#include "app/ar/ImageTargetController.hpp"

#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <algorithm>

namespace app {

void ar::RegisterImageTargetController() {
    engine::TypeRegistry::Register<ImageTargetController>("ImageTargetController");
}

ImageTargetController::ImageTargetController() {
    target_.AddFoundListener([this](device::ImageTarget&) { NotifyFound(); });
    target_.AddLostListener([this](device::ImageTarget&) { NotifyLost(); });
}

ImageTargetController::~ImageTargetController() = default;

void ImageTargetController::SetDataSource(device::TargetPathKind kind, std::string path) {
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

ImageTargetController::HandlerId ImageTargetController::AddFoundListener(Handler fn) {
    handlers_.push_back({nextId_, true, std::move(fn)});
    return nextId_++;
}

ImageTargetController::HandlerId ImageTargetController::AddLostListener(Handler fn) {
    handlers_.push_back({nextId_, false, std::move(fn)});
    return nextId_++;
}

void ImageTargetController::RemoveListener(HandlerId id) {
    for (Entry& e : handlers_) {
        if (e.id == id) {
            e.fn = nullptr; // NOTE: emptied, not erased, so a walk in progress stays valid
        }
    }
}

void ImageTargetController::Call(bool found) {
    // Walks by index over the entries present when the call began; handlers added meanwhile
    // wait for the next notification.
    size_t n = handlers_.size();
    std::shared_ptr<engine::LifeToken> life = Life();
    for (size_t i = 0; i < n && life->alive; ++i) {
        if (handlers_[i].found == found && handlers_[i].fn) {
            Handler fn = handlers_[i].fn;
            fn();
        }
    }
    if (life->alive) {
        std::erase_if(handlers_, [](const Entry& e) { return !e.fn; });
    }
}

void ImageTargetController::NotifyFound() {
    tracked_ = true;
    Call(true);
}

void ImageTargetController::NotifyLost() {
    tracked_ = false;
    Call(false);
}

void ImageTargetController::ApplyPose(const engine::Transform& camera) {
    const device::TargetPose& pose = target_.Pose();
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
