// The photo taker: what a photo holds, its name, where and how often it is saved, the media
// store entries, the permissions, and the commands that make and remove the view.
#include "engine/assets/Assets.hpp"
#include "engine/assets/PngReader.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Button.hpp"
#include "tests/app/photo/PhotoFixture.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace phototest;
namespace fs = std::filesystem;

// Drives the photo taker through the events the app raises and checks the photo in memory, the PNG
// in the gallery folder and the media store entries. A request starts a capture that finishes on a
// later fixed step, then publishes the preview and asks for the save, which is why the tests step
// the world after asking. The last photo and its path are kept in the static fields of
// ScreenshotModel, and later save requests work from them. The fixture's clock starts at 15:04:07
// and moves with the stepped time, so the expected file names and titles depend on how long a test
// has stepped.
class ScreenShotViewTest : public PhotoTest {};

// Points at the first byte of a pixel inside the texture's own memory, so the texture must outlive
// the pointer. With three channels, x = 180 lies 540 bytes into its row. There is no range check.
const uint8_t* Pixel(const engine::Texture& t, int x, int yFromTop) {
    return t.Row(yFromTop) + x * t.Channels();
}

TEST_F(ScreenShotViewTest, APhotoIsTheCamerasViewAtTheScreensSizeWithoutTheScreens) {
    AddView();
    app::UIHUDView& hud = ShowHUD();
    uitest::raised.clear();
    Watch({E::E_ScreenshotPreview, E::E_SaveScreenshot});
    hud.photoButton->Press();
    EXPECT_TRUE(uitest::raised.empty()) << "nothing before the next fixed step";
    headless.StepSeconds(0.1);
    // The order counts: the preview is announced before the save.
    const std::vector<app::EventKey> published = {E::E_ScreenshotPreview, E::E_SaveScreenshot};
    EXPECT_EQ(uitest::raised, published);

    const auto& photo = app::ScreenshotModel::Photo;
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->format, engine::PixelFormat::RGB24);
    EXPECT_EQ(photo->width, 360);
    EXPECT_EQ(photo->height, 640);
    EXPECT_EQ(camera->targetTexture, nullptr) << "the camera draws to the screen again";
    // The photo button's place: the HUD covers it on the screen, not in the photo.
    const int x = 180, y = 640 - 63;
    // A normal frame is drawn for comparison. The camera's background is pure red, so green and
    // blue above 60 at this spot can only come from the HUD.
    auto& renderer = world.GetService<engine::Renderer>();
    renderer.RenderFrame();
    engine::Texture screen = renderer.ReadFrame();
    const uint8_t* drawn = Pixel(screen, x, y);
    EXPECT_TRUE(drawn[1] > 60 && drawn[2] > 60) << "the HUD's white and coral button";
    // The button's place, a point near the top left corner and one near the right edge must all
    // show the plain red background.
    for (auto [px, py] : {std::pair{x, y}, std::pair{5, 5}, std::pair{355, 320}}) {
        const uint8_t* p = Pixel(*photo, px, py);
        EXPECT_EQ(p[0], 255) << px << "," << py;
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }

    // Turned to landscape: the next photo has the new size.
    world.GetService<engine::Screen>().SetSize(640, 360);
    hud.photoButton->Press();
    headless.StepSeconds(0.1);
    EXPECT_EQ(app::ScreenshotModel::Photo->width, 640);
    EXPECT_EQ(app::ScreenshotModel::Photo->height, 360);
    // The file is read back too, so the new size must have reached the disk and not just the photo
    // in memory.
    auto decoded = engine::ReadPngFile(app::ScreenshotModel::PhotoPath);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_EQ(decoded.Value()->width, 640);
    EXPECT_EQ(decoded.Value()->height, 360);
}

TEST_F(ScreenShotViewTest, NamesFollowTheClockAndALaterPhotoOfTheSameSecondGetsANumber) {
    app::ScreenShotView& view = AddView();
    // Asking for a name does not use it up: the first photo below still gets this one without a
    // number.
    EXPECT_EQ(view.ScreenShotName(), "MyPictureBook_2024-05-01_15-04-07.png");
    EXPECT_EQ(app::ScreenshotModel::Title, "MyPictureBook_");
    EXPECT_FALSE(app::ScreenshotModel::Text.empty());

    std::vector<std::string> names;
    // Each photo steps 0.1 s, so the first three fall within second 07 and are numbered from 2 on.
    // The extra second before the fourth takes the clock to about 08.3, where the plain name is
    // free again.
    for (double wait : {0.0, 0.0, 0.0, 1.0}) {
        headless.StepSeconds(wait);
        TakePhoto();
        names.push_back(fs::path(view.GetLastPhotoPath()).filename().string());
        EXPECT_EQ(fs::path(view.GetLastPhotoPath()).parent_path(), Folder());
    }
    const std::vector<std::string> expected = {
        "MyPictureBook_2024-05-01_15-04-07.png", "MyPictureBook_2024-05-01_15-04-07-2.png",
        "MyPictureBook_2024-05-01_15-04-07-3.png", "MyPictureBook_2024-05-01_15-04-08.png"};
    EXPECT_EQ(names, expected);
    for (const std::string& name : names) {
        EXPECT_TRUE(fs::exists(Folder() / name)) << name << ": no photo replaced another";
    }

    // A name already taken in the folder (an earlier run, a clock set back) is not reused.
    world.GetService<engine::LocalClock>().Fix({2024, 5, 1, 9, 0, 0});
    std::ofstream(Folder() / "MyPictureBook_2024-05-01_09-00-00.png") << "someone's";
    TakePhoto();
    EXPECT_EQ(fs::path(view.GetLastPhotoPath()).filename(),
              "MyPictureBook_2024-05-01_09-00-00-2.png");
}

TEST_F(ScreenShotViewTest, APhotoIsSavedOnceAfterItsCaptureAndOnEverySaveRequest) {
    AddView();
    TakePhoto();
    // Copied, because the model's path is static and the folder listing at the end is compared
    // with the path of this first capture.
    const std::string path = app::ScreenshotModel::PhotoPath;
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(Entries(), 1u);
    auto decoded = engine::ReadPngFile(path);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_EQ(decoded.Value()->width, 360);
    EXPECT_EQ(decoded.Value()->height, 640);

    // The clock moves from about 07.1 to 10.1, which is where the later entries' title gets its
    // 10. Two requests add two entries to the one from the capture, making 3.
    headless.StepSeconds(3);
    Raise(E::E_SaveScreenshot);
    Raise(E::E_SaveScreenshot);
    EXPECT_EQ(Entries(), 3u);
    auto entries = world.GetService<device::MediaStore>().Entries();
    EXPECT_EQ(entries[0].title, "MyPictureBook_2024-05-01_15-04-07.png");
    EXPECT_EQ(entries[1].title, "MyPictureBook_2024-05-01_15-04-10.png")
        << "the title is a fresh name from the time of the save";
    EXPECT_EQ(entries[1].description, "Description");
    EXPECT_EQ(entries[1].width, 360);
    // Lists what is really in the folder: three entries in the store, but a single photo file.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(Folder())) {
        files.push_back(e.path().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{path}) << "the same file, saved again";
}

// The gallery's entry keeps its own copy: whatever later happens to the file, the entry holds
// the photo as it was saved.
TEST_F(ScreenShotViewTest, AnEntrysCopyOutlivesAChangeToThePhotoFile) {
    AddView();
    TakePhoto();
    // The file is cut to nothing and filled with text that is no PNG, so the entry can be decoded
    // only if it has its own copy.
    std::ofstream(app::ScreenshotModel::PhotoPath, std::ios::trunc) << "scribbled over";
    auto entries = world.GetService<device::MediaStore>().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].path, fs::path(app::ScreenshotModel::PhotoPath));
    auto copy = engine::ReadPngFile(entries[0].path);
    ASSERT_TRUE(copy.Ok()) << copy.ErrorText();
    EXPECT_EQ(copy.Value()->width, 360);
    // PNG loses nothing, so the copy can be compared with the photo in memory byte for byte.
    EXPECT_EQ(copy.Value()->pixels, app::ScreenshotModel::Photo->pixels);
}

TEST_F(ScreenShotViewTest, AFailedWriteSaysErrorLeavesNoFileAndStillFillsTheGallery) {
    pbtest::TempFolder root;
    // A plain file stands where the path needs a folder, so creating "photos" beneath it has to
    // fail.
    std::ofstream(root / "not-a-folder") << "x";
    auto& config = world.GetService<engine::Config>();
    ASSERT_TRUE(config.Set("gallery.folder=" + (root / "not-a-folder" / "photos").string()).Ok());
    AddView();
    TakePhoto();
    EXPECT_TRUE(Logged("Error"));
    EXPECT_TRUE(Logged("photo: cannot create"));
    EXPECT_FALSE(fs::exists(app::ScreenshotModel::PhotoPath));
    EXPECT_EQ(Entries(), 1u) << "the media store still receives the photo";
    // Counts what lies directly in the folder. The one entry is the plain file made above, so the
    // failed write left nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
}

TEST_F(ScreenShotViewTest, WithoutTheStoragePermissionEverySaveSaysSoAndAsksAgain) {
    auto& permissions = world.GetService<device::Permissions>();
    // Denied before the view is made, because the view already asks while loading.
    permissions.SetDenied(app::ScreenShotView::WriteStoragePermission, true);
    permissions.SetDenied(app::ScreenShotView::ReadStoragePermission, true);
    AddView();
    // Counts how often a permission has been requested by name, over the whole test so far.
    auto asked = [&](const char* name) {
        const auto& r = permissions.Requests();
        return std::count(r.begin(), r.end(), std::string(name));
    };
    EXPECT_EQ(asked(app::ScreenShotView::ReadStoragePermission), 1) << "asked when loaded";
    EXPECT_EQ(asked(app::ScreenShotView::WriteStoragePermission), 1);
    Watch({E::E_GalleryPermissionDeniedScreenshot});
    TakePhoto();
    Raise(E::E_SaveScreenshot);
    Raise(E::E_SaveScreenshot);
    // Three saves: the one that follows the capture and the two raised here. Together with the
    // request at loading, that makes 4 for each permission.
    EXPECT_EQ(Raised(E::E_GalleryPermissionDeniedScreenshot), 3);
    EXPECT_EQ(asked(app::ScreenShotView::WriteStoragePermission), 4);
    EXPECT_EQ(asked(app::ScreenShotView::ReadStoragePermission), 4);
    EXPECT_EQ(Entries(), 3u) << "the saves go on whatever the answer will be";

    // Reading stays denied, yet no further event comes, so the write permission alone decides
    // whether the denial is announced.
    permissions.SetDenied(app::ScreenShotView::WriteStoragePermission, false);
    Raise(E::E_SaveScreenshot);
    EXPECT_EQ(Raised(E::E_GalleryPermissionDeniedScreenshot), 3);
}

TEST_F(ScreenShotViewTest, TheCommandsMakeOneViewAndRemoveIt) {
    AddView();
    Raise(E::E_AddScreenshotView);
    Step();
    EXPECT_EQ(Count("ScreenShotView"), 1) << "a second add creates nothing";
    // Without this, a second add that failed to load the prefab would also leave one view and
    // pass.
    EXPECT_FALSE(Logged("Resources.Load  prefab == NULL"));

    // Removed while a capture is under way: the capture stops with the view.
    Watch({E::E_ScreenshotPreview});
    // No step comes between the two events, so the capture is still waiting for its fixed step
    // when the view is removed.
    Raise(E::E_TakeScreenshot, engine::Ref<engine::Camera>(camera));
    Raise(E::E_RemoveScreenshotView);
    headless.StepSeconds(0.2);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(Raised(E::E_ScreenshotPreview), 0);
    EXPECT_EQ(Entries(), 0u);
    Raise(E::E_RemoveScreenshotView);
    EXPECT_TRUE(Logged("GameObject.Find ScreenShotView == NULL"));
    Raise(E::E_TakeScreenshot, engine::Ref<engine::Camera>(camera));
    headless.StepSeconds(0.2);
    EXPECT_EQ(Raised(E::E_ScreenshotPreview), 0) << "nobody answers without the view";

    pbtest::TempFolder empty;
    // An empty asset root makes the template impossible to find. The command must log that and
    // create nothing.
    world.GetService<engine::Assets>().SetRoot(empty.Path());
    Raise(E::E_AddScreenshotView);
    EXPECT_TRUE(Logged("Resources.Load  prefab == NULL"));
    EXPECT_EQ(Count("ScreenShotView"), 0);
}

TEST_F(ScreenShotViewTest, APhotoRequestWithoutACameraTakesNothing) {
    app::ScreenShotView& view = AddView();
    Watch({E::E_ScreenshotPreview, E::E_SaveScreenshot});
    // Two ways in, each with its own guard and message: the event without a camera, and the direct
    // call with a null one.
    Raise(E::E_TakeScreenshot);
    view.TakeScreenShot(nullptr);
    headless.StepSeconds(0.2);
    EXPECT_TRUE(Logged("cam == null TakeScreenshotEvent"));
    EXPECT_TRUE(Logged("Cam == Null TakeScreenShot"));
    EXPECT_TRUE(uitest::raised.empty());
    EXPECT_EQ(app::ScreenshotModel::Photo, nullptr);
}

} // namespace
