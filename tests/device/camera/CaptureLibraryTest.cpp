/*
 * Checks how camera sources that need the capture library fail. Names go through OpenCameraSource,
 * as they would in normal use, while OpenCaptureSource is given a library path directly to test a
 * missing library. Each failure must come back as an error that names what was asked for.
 */
#include "device/camera/CaptureLibrary.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

namespace {

using device::OpenCameraSource;

// Sources that are not there fail with the capture library's own words, so it was loaded.
TEST(CaptureLibraryTest, MissingCamerasFailCleanlyThroughTheLibrary) {
    pbtest::TempFolder empty;
    // Both ways of naming a webcam lead to the same device path and message. The empty folder
    // serves twice, as the place of a missing video and as a folder without pictures.
    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"webcam:63", "cannot open webcam /dev/video63"},
        {"/dev/video63", "cannot open webcam /dev/video63"},
        {"video:" + (empty / "clip.avi").string(),
         "cannot open video " + (empty / "clip.avi").string()},
        {"folder:" + empty.Path().string(), "no pictures in " + empty.Path().string()},
    };
    for (const auto& c : cases) {
        auto source = OpenCameraSource(c.name, {});
        ASSERT_FALSE(source) << c.name;
        // Only the start of the message is compared, so the library may add its own detail after
        // it.
        EXPECT_EQ(source.ErrorText().substr(0, c.error.size()), c.error) << source.ErrorText();
    }
}

TEST(CaptureLibraryTest, AMissingLibraryIsReportedWithTheSourceAskedFor) {
    pbtest::TempFolder dir;
    // Nothing is put in the new folder, so loading this path must fail.
    auto library = dir / "libdevice_capture.so";
    auto source = device::OpenCaptureSource({"webcam", 0, {}, {}}, library);
    ASSERT_FALSE(source);
    const std::string prefix = "camera source 'webcam' needs the capture library: ";
    EXPECT_EQ(source.ErrorText().substr(0, prefix.size()), prefix);
    EXPECT_NE(source.ErrorText().find(library.string()), std::string::npos) << source.ErrorText();
}

TEST(CaptureLibraryTest, TheBuiltLibraryIsFound) {
    EXPECT_TRUE(device::DefaultCaptureLibrary().is_absolute()) << device::DefaultCaptureLibrary();
}

} // namespace
