// The photo taker comes last in the start-up: until the camera may be used there is none, so the
// photo button takes nothing; once the permission is granted the start-up goes on and it works.
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/core/StartupCommands.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "device/permissions/Permissions.hpp"
#include "engine/render/Camera.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;

int previews = 0;
void CountPreview() {
    ++previews;
}

TEST(CameraPermissionTest, NoPhotoBeforeTheCameraPermissionThenPhotosAsUsual) {
    pbtest::HeadlessWorld headless;
    engine::World& world = headless.world;
    auto& permissions = world.GetService<device::Permissions>();
    permissions.SetDenied(app::PermissionRequestComman::CameraPermission, true);
    app::BuildMainScene(world);
    headless.StepSeconds(1);
    auto& bus = *app::MainContextView::instance->context->GetDispatcher();
    previews = 0;
    bus.AddListener(EventGlobal::E_ScreenshotPreview, &CountPreview);
    engine::SceneObject* arCamera = world.Find("ARCamera");
    ASSERT_NE(arCamera, nullptr);
    engine::Ref<engine::Camera> camera(arCamera->GetComponentInChildren<engine::Camera>());

    EXPECT_EQ(world.Find("ScreenShotView"), nullptr);
    bus.Dispatch(EventGlobal::E_TakeScreenshot, camera);
    headless.StepSeconds(0.2);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(app::ScreenshotModel::Photo, nullptr);

    permissions.SetDenied(app::PermissionRequestComman::CameraPermission, false);
    headless.StepSeconds(0.2);
    ASSERT_NE(world.Find("ScreenShotView"), nullptr) << "the start-up went on";
    bus.Dispatch(EventGlobal::E_TakeScreenshot, camera);
    headless.StepSeconds(0.2);
    EXPECT_EQ(previews, 1);
    EXPECT_NE(app::ScreenshotModel::Photo, nullptr);
}

} // namespace
