/*
 * Copies this object's position and rotation to the camera on each update, without smoothing.
 * Start also launches a routine that later moves the camera under this object's parent.
 */
#include "app/page_behaviours/CameraLerp.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterCameraLerp() {
    engine::TypeRegistry::Register<CameraLerp>("CameraLerp").Field("camera", &CameraLerp::camera);
}

void CameraLerp::Start() {
    engine::StartRoutine(*this, JoinParent());
}

engine::Routine CameraLerp::JoinParent() {
    co_await engine::WaitForSeconds(1);
    // Looked up after the wait, since the camera may have been removed or replaced during that
    // second.
    if (engine::SceneObject* follower = camera.Get()) {
        follower->SetParent(Object().Parent());
    }
}

void CameraLerp::Update() {
    if (engine::SceneObject* follower = camera.Get()) {
        engine::Transform& t = follower->GetTransform();
        t.SetPosition(GetTransform().Position());
        t.SetRotation(GetTransform().Rotation());
    }
}

} // namespace app
