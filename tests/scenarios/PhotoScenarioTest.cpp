// A photo of a page, as a family takes it: the start road, a page found, the HUD's photo button,
// the preview pop-up with the photo, save, share, and e-mail chosen on the share sheet. The
// input script clicks; the photo lands in the gallery folder of the test's temporary home.
// With PB_SCREEN_SHOTS=<folder> the preview and the share sheet are written there.
#include "app/core/MainScene.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "app/photo/UISharePopUpView.hpp"
#include "device/camera/CameraService.hpp"
#include "device/gallery/MediaStore.hpp"
#include "device/share/ShareSheet.hpp"
#include "engine/assets/PngReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/platform/LocalClock.hpp"
#include "engine/platform/UserFolders.hpp"
#include "tests/scenarios/StartRoad.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// After the way in (720 x 1280 screen pixels, bottom-left origin): the HUD's photo button, the
// pop-up's save and share, the sheet's e-mail.
const std::string Script = scenario::AfterStartRoad(R"(
    {"at": 7.5, "type": "click", "pos": [360, 127]},
    {"at": 8.5, "type": "click", "pos": [216, 240]},
    {"at": 8.7, "type": "click", "pos": [503, 240]},
    {"at": 9.8, "type": "click", "pos": [203, 373]})");

class PhotoScenario : public scenario::ScriptedRun {
  protected:
    app::UISharePopUpView* PopUp() {
        engine::SceneObject* o = world.Find("UICanvasSharePopUp");
        return o ? o->GetComponent<app::UISharePopUpView>() : nullptr;
    }
};

TEST_F(PhotoScenario, APhotoOfAPageIsPreviewedSavedAndSentByEmail) {
    // NOTE: the clock runs with the world: the photo is taken 7.5 s later.
    world.GetService<engine::LocalClock>().Fix({2024, 5, 1, 15, 4, 7});
    ASSERT_TRUE(Start(Script));

    Until(7.4);
    ASSERT_NE(world.Find("ARContent"), nullptr) << "the page was found";
    ASSERT_NE(world.Find("ScreenShotView"), nullptr) << "made at the end of the start-up";
    EXPECT_EQ(PopUp(), nullptr);

    // The photo button: the pop-up opens at once, the photo follows.
    Until(7.56);
    ASSERT_NE(PopUp(), nullptr);
    Until(8.0);
    const auto& photo = app::ScreenshotModel::Photo;
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 720);
    EXPECT_EQ(photo->height, 1280);
    ASSERT_NE(PopUp()->photo->sprite, nullptr);
    EXPECT_EQ(PopUp()->photo->sprite->texture, photo) << "the preview shows the photo";
    Until(8.45);
    Shot("photo-1-preview.png");

    const fs::path gallery = world.GetService<engine::UserFolders>().Pictures() / "picturebook";
    const fs::path file = gallery / "MyPictureBook_2024-05-01_15-04-14.png";
    EXPECT_EQ(app::ScreenshotModel::PhotoPath, file.string());
    ASSERT_TRUE(fs::exists(file)) << "saved once after the capture";
    auto& store = world.GetService<device::MediaStore>();
    EXPECT_EQ(store.Entries().size(), 1u);

    // Save, then share while the pop-up closes: saved twice more, the sheet opens.
    Until(8.6);
    EXPECT_EQ(store.Entries().size(), 2u);
    Until(8.8);
    EXPECT_EQ(store.Entries().size(), 3u);
    auto& sheet = world.GetService<device::ShareSheet>();
    ASSERT_EQ(sheet.Requests().size(), 1u);
    EXPECT_EQ(sheet.Requests()[0].files, std::vector<std::string>{file.string()});
    EXPECT_EQ(sheet.Requests()[0].text, app::ScreenshotModel::Text);
    Until(9.7);
    EXPECT_EQ(PopUp(), nullptr) << "the pop-up closed half a second after the share";
    ASSERT_NE(world.Find("UIShareSheet"), nullptr);
    Shot("photo-2-share-sheet.png");

    // E-mail chosen: recorded with the photo attached and the text as the body.
    Until(10.0);
    ASSERT_EQ(sheet.Launches().size(), 1u);
    const std::vector<std::string> mail = {"xdg-email", "--attach", file.string(), "--body",
                                           app::ScreenshotModel::Text};
    EXPECT_EQ(sheet.Launches()[0].argv, mail);
    EXPECT_EQ(world.Find("UIShareSheet"), nullptr);

    auto decoded = engine::ReadPngFile(file);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_EQ(decoded.Value()->width, 720);
    EXPECT_EQ(decoded.Value()->height, 1280);
    int files = 0;
    for (const auto& e : fs::directory_iterator(gallery)) {
        files += e.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1) << "one photo, saved three times, no temporary files left";
    world.GetService<engine::Input>().RemoveSource(&*input);
}

} // namespace
