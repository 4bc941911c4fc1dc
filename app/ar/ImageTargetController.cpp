#include "app/ar/ImageTargetController.hpp"

#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <cmath>

namespace app {

void ar::RegisterImageTargetController() {
    engine::TypeRegistry::Register<ImageTargetController>("ImageTargetController");
}

namespace {

// The page's bend (reference pixels) on a page plane: in the plane's local units, for a plane
// lying on the page; flat for one standing at an angle to it.
engine::PaperBend BendOn(const engine::PagePlane& plane, const engine::Mat4& targetToWorld,
                         const device::TargetPose& pose) {
    const device::PageBend& bend = pose.bend;
    if (bend.Flat() || pose.view.unit <= 0) {
        return {};
    }
    const engine::Mat4 toPlane = plane.GetTransform().WorldToLocal() * targetToWorld;
    const float unit = static_cast<float>(pose.view.unit); // target units a reference pixel
    const float x = (bend.from - static_cast<float>(pose.view.reference.width) / 2) * unit;
    const engine::Vec3 start = toPlane.MultiplyPoint({x, 0, 0});
    const engine::Vec3 along = toPlane.MultiplyVector({static_cast<float>(bend.side), 0, 0});
    const engine::Vec3 normal = toPlane.MultiplyVector({0, 0, 1});
    const float length = along.Length(), height = normal.Length();
    if (length <= 0 || height <= 0 || std::fabs(along.z) > 1e-3f * length ||
        std::fabs(normal.z) < (1 - 1e-3f) * height) {
        return {};
    }
    engine::PaperBend out;
    out.direction = {along.x / length, along.y / length};
    out.start = out.direction.x * start.x + out.direction.y * start.y;
    // NOTE: toward the page's far side (its +z) whichever way the plane's own z points.
    out.curvature = bend.curvature / unit / length * (normal.z > 0 ? 1.0f : -1.0f);
    return out;
}

// Sets the bend on every page plane of the content below `object` (a plane's own scene below
// it follows it and is not searched).
void SetBends(const engine::SceneObject& object, const engine::Mat4& targetToWorld,
              const device::TargetPose* pose) {
    for (engine::SceneObject* child : object.Children()) {
        if (auto* plane = child->GetComponent<engine::PagePlane>()) {
            plane->bend = pose ? BendOn(*plane, targetToWorld, *pose) : engine::PaperBend{};
            continue;
        }
        SetBends(*child, targetToWorld, pose);
    }
}

} // namespace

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
    // NOTE: a page no longer seen has no known shape; its content goes back to lying flat.
    SetBends(Object(), {}, nullptr);
    onLost.Emit();
}

void ImageTargetController::ApplyPose(const engine::Transform& camera) {
    const device::TargetPose& pose = target_.Pose();
    engine::Transform& t = GetTransform();
    t.SetPosition(camera.TransformPoint(pose.position));
    t.SetRotation(camera.Rotation() * pose.rotation);
    // NOTE: the flat part's pose places the content; what lies on the bent part follows the
    // paper through the bend its page plane carries.
    SetBends(Object(), t.LocalToWorld(), &pose);
}

void ImageTargetController::OnDestroy() {
    if (ImageTrackerBehaviour* tracker = tracker_.Get()) {
        tracker->Detach(*this);
    }
    tracker_ = nullptr;
}

} // namespace app
