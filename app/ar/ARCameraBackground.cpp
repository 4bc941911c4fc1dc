/*
 * Hangs the device camera's frame behind the render camera once in Awake, then sets the field of
 * view anew in LateUpdate from the current lens and view shape. Until the lens reports a positive
 * fy and height, the field of view stays as it was. A second component copies the parent target's
 * name into a text.
 */
#include "app/ar/ARCameraBackground.hpp"

#include "app/ar/ImageTargetController.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <cmath>

namespace app {

void ar::RegisterARCameraBackground() {
    engine::TypeRegistry::Register<ARCameraBackground>("ARCameraBackground");
    engine::TypeRegistry::Register<ARPageCaption>("ARPageCaption");
}

void ARCameraBackground::Awake() {
    camera_ = GetComponent<engine::Camera>();
    feed_ = &GetWorld().GetService<device::CameraService>();
    if (camera_) {
        camera_->backgroundTexture = feed_->Frame();
    }
}

void ARCameraBackground::LateUpdate() {
    if (!camera_ || !feed_) {
        return;
    }
    device::CameraLens lens = feed_->Lens();
    if (lens.fy <= 0 || lens.height <= 0) {
        return;
    }
    // NOTE: the background is scaled to cover the view: a view wider than the frame crops the
    // frame's top and bottom, so less of its height is seen.
    float frameAspect = static_cast<float>(lens.width) / static_cast<float>(lens.height);
    float viewAspect = camera_->Aspect();
    // The tangent of half the vertical angle. With a 1280x720 frame and fy 720 it is 0.5, so the
    // field of view is about 53 degrees; a view of aspect 2 scales it by 1.78/2 to 0.444, about 48
    // degrees.
    float halfHeight = 0.5f * static_cast<float>(lens.height) / lens.fy;
    if (viewAspect > frameAspect) {
        halfHeight *= frameAspect / viewAspect;
    }
    camera_->fieldOfView = 2.0f * std::atan(halfHeight) * engine::Rad2Deg;
}

void ARPageCaption::Start() {
    auto* text = GetComponent<engine::TextRenderer>();
    auto* target = Object().GetComponentInParent<ImageTargetController>();
    if (text && target) {
        text->text = target->TargetName();
    }
}

} // namespace app
