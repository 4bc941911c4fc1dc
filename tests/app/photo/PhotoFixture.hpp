#pragma once
// A running context (debug start) with a plain AR camera that films a red page, the screenshot
// view made by its command, the HUD and a fixed local clock. Photos go to the test world's
// temporary pictures folder.
#include "app/ar/UIHUDView.hpp"
#include "app/photo/ScreenShotView.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "app/photo/UISharePopUpView.hpp"
#include "device/gallery/Gallery.hpp"
#include "device/gallery/MediaStore.hpp"
#include "device/permissions/Permissions.hpp"
#include "engine/platform/LocalClock.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <filesystem>

namespace phototest {

using app::EventGlobal;
using E = EventGlobal;

constexpr const char* Gallery = "/storage/emulated/0/DCIM";

class PhotoTest : public uitest::ScreenTest {
  protected:
    void SetUp() override {
        uitest::ScreenTest::SetUp();
        world.GetService<engine::LocalClock>().Fix({2024, 5, 1, 15, 4, 7});
        world.GetService<engine::Screen>().SetSize(360, 640);
        engine::SceneObject* arCamera = world.CreateObject("ARCamera");
        camera = arCamera->AddComponent<engine::Camera>();
        camera->backgroundColor = {1, 0, 0, 1};
    }

    app::ScreenShotView* View() {
        engine::SceneObject* o = world.Find("ScreenShotView");
        return o ? o->GetComponent<app::ScreenShotView>() : nullptr;
    }
    app::ScreenShotView& AddView() {
        Raise(E::E_AddScreenshotView);
        Step();
        EXPECT_NE(View(), nullptr);
        EXPECT_TRUE(View() && View()->IsRegistered());
        return *View();
    }
    app::UIHUDView& ShowHUD() {
        Raise(E::E_UICanvasHUDShow);
        Step();
        return *world.Find("UICanvasHUD")->GetComponent<app::UIHUDView>();
    }
    app::UISharePopUpView* PopUp() {
        engine::SceneObject* o = world.Find("UICanvasSharePopUp");
        return o ? o->GetComponent<app::UISharePopUpView>() : nullptr;
    }
    // Asks for a photo as the HUD does and waits until it is published and saved.
    void TakePhoto() {
        Raise(E::E_TakeScreenshot, engine::Ref<engine::Camera>(camera));
        headless.StepSeconds(0.1);
    }
    std::filesystem::path Folder() {
        return world.GetService<device::Gallery>().DesktopPath(Gallery);
    }
    size_t Entries() { return world.GetService<device::MediaStore>().Entries().size(); }
    int Raised(EventGlobal e) const {
        return static_cast<int>(
            std::count(uitest::raised.begin(), uitest::raised.end(), app::EventKey(e)));
    }

    engine::Camera* camera = nullptr;
};

} // namespace phototest
