/*
 * Follows a picture from the phone path that names it to a file on the desktop. DesktopPath turns
 * the phone's camera folder into a desktop one, and SavePicture makes the folder, clears old
 * temporary files, writes the picture and adds it to the list of recent files. Failing to make the
 * folder is an error for the caller, while trouble with the recent list is only logged. The tests
 * look at the resulting files and the log, not at the gallery's inner state.
 */
#include "device/gallery/Gallery.hpp"

#include "device/gallery/RecentFiles.hpp"
#include "engine/base/DurableFile.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ReadFile.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

using pbtest::FilesIn;

// Both services belong to the fixture's world, so the tests and the gallery see the same user
// folders.
class GalleryTest : public pbtest::WorldTest {
  protected:
    device::Gallery& gallery = world.GetService<device::Gallery>();
    const engine::UserFolders& folders = world.GetService<engine::UserFolders>();
};

TEST_F(GalleryTest, ThePhonesCameraFolderIsThePicturesFolderOrTheChosenOne) {
    struct Case {
        const char* setting; // gallery.folder, or null
        const char* phonePath;
        fs::path expected; // relative to the pictures folder; absolute as is; empty: none
    };
    // The phone folder must match as a whole path component, so DCIMX is turned down, and a path
    // that climbs out with dots gives an empty result. A relative setting is ignored in favour of
    // the default folder.
    const Case cases[] = {
        {nullptr, "/storage/emulated/0/DCIM", "picturebook"},
        {nullptr, "/storage/emulated/0/DCIM/a.png", "picturebook/a.png"},
        {nullptr, "/storage/emulated/0/DCIMX/a.png", ""},
        {nullptr, "/storage/emulated/0/DCIM/../../etc/passwd", ""},
        {nullptr, "/sdcard/a.png", ""},
        {"/srv/photos", "/storage/emulated/0/DCIM/a.png", "/srv/photos/a.png"},
        {"relative/photos", "/storage/emulated/0/DCIM", "picturebook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phonePath + std::string(" with ") + (c.setting ? c.setting : "none"));
        auto& config = world.GetService<engine::Config>();
        // Clears the setting of the case before, since the rows without one rely on its absence.
        config = engine::Config();
        if (c.setting) {
            ASSERT_TRUE(config.Set(std::string("gallery.folder=") + c.setting).Ok());
        }
        fs::path expected = c.expected.empty() || c.expected.is_absolute()
                                ? c.expected
                                : folders.Pictures() / c.expected;
        EXPECT_EQ(gallery.DesktopPath(c.phonePath), expected);
    }
    // Working out a path must not touch the disk, even after all the cases above.
    EXPECT_FALSE(fs::exists(folders.Pictures())) << "nothing is made until a picture is saved";
}

TEST_F(GalleryTest, ASavedPictureIsWholeInAFolderMadeForItAndListedAsRecent) {
    fs::path file = gallery.DesktopPath("/storage/emulated/0/DCIM/one.png");
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ASSERT_TRUE(gallery.SavePicture(file, bytes, "image/png").Ok());
    // The octal escapes spell the same five bytes. None of them is zero, which would end the
    // literal early.
    EXPECT_EQ(pbtest::ReadFile(file), std::string("\1\2\3\4\5"));
    // Lists the whole folder, so a temporary file left behind by the save would show up next to
    // the picture.
    EXPECT_EQ(FilesIn(file.parent_path()), std::vector<fs::path>{"one.png"}) << "no leftovers";

    std::string recent = pbtest::ReadFile(folders.RecentFiles());
    EXPECT_NE(recent.find("file://" + file.string()), std::string::npos) << recent;
    EXPECT_NE(recent.find("image/png"), std::string::npos);
    EXPECT_NE(recent.find("name=\"picturebook\""), std::string::npos);

    fs::path two = file.parent_path() / "two words.png";
    ASSERT_TRUE(gallery.SavePicture(two, bytes, "image/png").Ok());
    recent = pbtest::ReadFile(folders.RecentFiles());
    EXPECT_NE(recent.find("one.png"), std::string::npos) << "earlier entries are kept";
    // The list holds addresses, not plain paths, so a space in a name is written as %20.
    EXPECT_NE(recent.find("two%20words.png"), std::string::npos);
}

TEST_F(GalleryTest, ADamagedRecentListIsLeftAloneAndThePictureStillSaved) {
    // The list's folder has to exist before the damaged file can be put there.
    fs::create_directories(folders.RecentFiles().parent_path());
    std::ofstream(folders.RecentFiles()) << "this is not a bookmark file";
    fs::path file = gallery.DesktopPath("/storage/emulated/0/DCIM/one.png");
    EXPECT_TRUE(gallery.SavePicture(file, std::vector<uint8_t>{7}, "image/png").Ok());
    EXPECT_TRUE(fs::exists(file));
    // The damaged text must stay byte for byte: the list is not replaced with a new one, which
    // would lose whatever the user had in it.
    EXPECT_EQ(pbtest::ReadFile(folders.RecentFiles()), "this is not a bookmark file");
    EXPECT_TRUE(headless.log.Contains("gallery: recent files"));
}

TEST_F(GalleryTest, TemporariesOfDeadWritersGoOthersStay) {
    // Forking a child that ends at once gives a process number that was real but is no longer in
    // use. The child leaves with _exit so that it does not run the test program's own exit
    // handlers.
    pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child still occupies its process number and could pass for
    // a running writer.
    waitpid(dead, nullptr, 0);
    pbtest::TempFolder folder;
    // A temporary is named with a dot, the target's name, another dot, the writer's process
    // number, a dash and a counter.
    const std::string stale = ".photo.png." + std::to_string(dead) + "-1";
    // The first two belong to live processes. The rest do not fit the pattern: no leading dot, no
    // number at all, a letter in place of the process number, nothing after the dash, and no
    // target name. The last of them carries the dead number and must stay all the same.
    const std::vector<std::string> kept = {
        ".photo.png." + std::to_string(getppid()) + "-1", // a writer still running
        ".photo.png." + std::to_string(getpid()) + "-2",  // this one's
        "photo.png",
        ".hidden",
        ".photo.png.x-1",
        ".photo.png.12-",
        "." + std::to_string(dead) + "-1",
    };
    for (const std::string& name : kept) {
        std::ofstream(folder / name) << "x";
    }
    std::ofstream(folder / stale) << "half a pic";

    engine::RemoveStaleTemporaries(folder.Path());
    EXPECT_FALSE(fs::exists(folder / stale));
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }

    // A save into the folder sweeps it first.
    std::ofstream(folder / stale) << "half a pic";
    ASSERT_TRUE(gallery.SavePicture(folder / "new.png", std::vector<uint8_t>{1}, "image/png").Ok());
    EXPECT_FALSE(fs::exists(folder / stale));
}

TEST_F(GalleryTest, AFolderThatCannotBeMadeIsAnError) {
    pbtest::TempFolder folder;
    std::ofstream(folder / "file") << "x";
    // A plain file stands where a folder is needed, so the folder sub cannot be made inside it,
    // whatever rights the user running the tests has.
    engine::Status s = gallery.SavePicture(folder / "file" / "sub" / "a.png",
                                           std::vector<uint8_t>{1}, "image/png");
    EXPECT_FALSE(s.Ok());
    EXPECT_NE(s.ErrorText().find("cannot create"), std::string::npos) << s.ErrorText();
}

} // namespace
