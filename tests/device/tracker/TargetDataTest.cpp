// Target data files: the round trip, and every kind of damage a file can have.
#include "tests/device/tracker/SyntheticView.hpp"

#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"
#include "device/tracker/PageCheck.hpp"
#include "device/tracker/TargetCompiler.hpp"
#include "device/tracker/TargetData.hpp"

#include "engine/base/PlatformLog.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Compiling a page is done once, on the first call, and the same object then serves the tests of
// this file. It is handed out as const: a test that needs something damaged encodes it into bytes
// of its own and changes those.
const device::TargetData& Compiled() {
    static const device::TargetData data =
        device::CompileTarget(pbtest::TestPage(7), "page7", 0.21f);
    return data;
}

// Gives each test a folder of its own under the system's temporary directory. The test's name is
// part of the folder name, so tests of this fixture do not see each other's files, and TearDown
// removes the whole tree.
class TargetFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("pb_tracker_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Parent folders are made first, so a test can name a nested path such as pack1/broken.etd
    // directly. The stream closes when the function returns, so the bytes are written out before a
    // test loads the file. An empty vector gives a file of zero bytes.
    void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder;
};

TEST(TargetFile, RoundTripKeepsEverything) {
    const device::TargetData& data = Compiled();
    // Guards against comparing two nearly empty targets, which would pass without showing much.
    ASSERT_GT(data.keypoints.size(), 500u);
    engine::Result<device::TargetData> back =
        device::TargetFile::Decode(device::TargetFile::Encode(data));
    ASSERT_TRUE(back.Ok()) << back.ErrorText();
    EXPECT_EQ(back->name, "page7");
    EXPECT_FLOAT_EQ(back->physicalWidth, 0.21f);
    EXPECT_EQ(back->size, data.size);
    // NORM_INF is the largest absolute difference between two matrices, so 0 means that every
    // element is equal. The picture has to survive without loss, not just look alike.
    EXPECT_EQ(cv::norm(back->Image(), data.Image(), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(back->patch, data.patch, cv::NORM_INF), 0);
    // An assertion, not an expectation, because keypoint 10 is indexed below and a shorter list
    // would be read past its end.
    ASSERT_EQ(back->keypoints.size(), data.keypoints.size());
    EXPECT_EQ(cv::norm(back->descriptors, data.descriptors, cv::NORM_INF), 0);
    EXPECT_EQ(back->views, data.views);
    EXPECT_EQ(back->keypoints[10].pt, data.keypoints[10].pt);
    EXPECT_EQ(back->keypoints[10].octave, data.keypoints[10].octave);
}

TEST(TargetFile, Crc32MatchesTheStandardCheckValue) {
    const char* text = "123456789";
    // The length of 9 leaves out the string's terminating zero, which would change the checksum.
    EXPECT_EQ(device::Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

// One way to spoil a file: apply edits a valid encoding in place, and label tells which row
// failed.
struct Damage {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(TargetFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = device::TargetFile::Encode(Compiled());
    // The offsets follow the header: magic in bytes 0 to 3, version from 4, payload size from 8,
    // checksum from 16, payload from 20. So resizing to 20 keeps the header alone, and a third of
    // the way into the file lies well inside the payload. The XOR rows are sure to change their
    // byte whatever its value was.
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(20); }},
        {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"extra bytes", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"bad magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"newer version", [](std::vector<uint8_t>& b) { b[4] = 9; }},
        {"flipped payload bit", [](std::vector<uint8_t>& b) { b[b.size() / 3] ^= 0x10; }},
        {"flipped checksum", [](std::vector<uint8_t>& b) { b[16] ^= 1; }},
    };
    for (const Damage& d : damages) {
        // Each row starts from a fresh copy, so that a refusal is due to its own damage and not to
        // that of an earlier row.
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        EXPECT_FALSE(device::TargetFile::Decode(bytes).Ok()) << d.label;
    }
}

TEST(TargetFile, AnOlderVersionIsRefusedWithWhatToDo) {
    std::vector<uint8_t> bytes = device::TargetFile::Encode(Compiled());
    // Byte 4 is the low byte of the little-endian version number. The rest stays as encoded in the
    // current layout, and the error still has to name the version and the tool.
    bytes[4] = 1;
    engine::Result<device::TargetData> old = device::TargetFile::Decode(bytes);
    ASSERT_FALSE(old.Ok());
    EXPECT_NE(old.ErrorText().find("version 1 cannot be read"), std::string::npos);
    EXPECT_NE(old.ErrorText().find("pb_targetc"), std::string::npos);
    // A file of the first layout: magic, version, payload size, checksum, then the payload.
    std::vector<uint8_t> first{'P', 'B', 'E', 'T', 1, 0, 0, 0, 4, 0, 0, 0,
                               0,   0,   0,   0,   0, 0, 0, 0, 1, 2, 3, 4};
    // The size field says 4 and four payload bytes follow, while the checksum field is just 0. The
    // answer must be about the version all the same.
    EXPECT_NE(device::TargetFile::Decode(first).ErrorText().find("version 1"), std::string::npos);
}

TEST(TargetFile, TheReferencePictureIsDecodedOnlyWhenAskedFor) {
    engine::Result<device::TargetData> back =
        device::TargetFile::Decode(device::TargetFile::Encode(Compiled()));
    ASSERT_TRUE(back.Ok());
    // Everything recognition needs is there without the picture.
    device::TargetModel model;
    // The model is prepared from decoded data on which Image() was not called. Track points and
    // patch are checked first, then the four picture levels, the first of which has the full size
    // of the compiled page.
    model.Prepare(*back);
    EXPECT_FALSE(model.trackPoints.empty());
    EXPECT_EQ(model.patch.cols, device::TargetData::PatchWidth);
    EXPECT_EQ(model.Levels().size(), 4u);
    EXPECT_EQ(model.Levels()[0].size(), Compiled().size);
}

TEST_F(TargetFiles, OnlyRegularFilesAreRead) {
    // The folder carries the target extension, so its name alone gives no reason to refuse it.
    fs::create_directories(folder / "pack1" / "folder.etd");
    engine::Result<device::TargetData> dir =
        device::TargetFile::Load(folder / "pack1" / "folder.etd");
    ASSERT_FALSE(dir.Ok());
    EXPECT_NE(dir.ErrorText().find("refused, it is a folder"), std::string::npos)
        << dir.ErrorText();
    Write(folder / "empty.etd", {});
    EXPECT_FALSE(device::TargetFile::Load(folder / "empty.etd").Ok());
    Write(folder / "good.etd", device::TargetFile::Encode(Compiled()));
    engine::Result<device::TargetData> good = device::TargetFile::Load(folder / "good.etd");
    ASSERT_TRUE(good.Ok()) << good.ErrorText();
    // The mapping lives as long as a copy of the data.
    device::TargetData copy = *good;
    // Assigning an error destroys the data held by the result, so the comparison below reads the
    // descriptors through the copy alone.
    good = engine::Error{"dropped"};
    EXPECT_EQ(cv::norm(copy.descriptors, Compiled().descriptors, cv::NORM_INF), 0);
}

TEST_F(TargetFiles, MissingOrCorruptTargetIsLoggedOnceAndStaysInactive) {
    engine::LogCapture log;
    std::vector<uint8_t> bytes = device::TargetFile::Encode(Compiled());
    // Cutting 100 bytes off the end leaves the header whole but the payload shorter than the
    // header says.
    bytes.resize(bytes.size() - 100);
    Write(folder / "pack1" / "broken.etd", bytes);
    device::ImageTracker tracker;
    // Declared after the tracker, so both targets are destroyed before it while still attached.
    device::ImageTarget broken, missing;
    broken.SetStreamingRoot(folder);
    missing.SetStreamingRoot(folder);
    broken.SetDataSource(device::TargetPathKind::StreamingAssets, "pack1/broken.etd");
    missing.SetDataSource(device::TargetPathKind::StreamingAssets, "pack1/missing.etd");
    // The data was compiled under the name page7, so this name comes from the path:
    // pack1/broken.etd without its folder and extension.
    EXPECT_EQ(broken.Name(), "broken");
    tracker.Attach(broken);
    tracker.Attach(missing);
    tracker.Attach(broken); // a repeated hand-over
    // Two hand-overs and this direct load all meet the same bad file. The load still returns its
    // error, but the log may hold only one line for it.
    EXPECT_FALSE(broken.Load().Ok());
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(log.Count("ImageTarget pack1/broken.etd not loaded"), 1);
    EXPECT_EQ(log.Count("ImageTarget pack1/missing.etd not loaded"), 1);
    // A target that failed to load still counts as attached, and handing over the same one twice
    // does not count twice.
    EXPECT_EQ(tracker.AttachedCount(), 2);

    // Inactive targets are skipped, not fatal: a frame is processed and nothing is found.
    tracker.Start();
    // The view shows page 7, the page the broken file was made from, so there would be something
    // to find if its data were in use.
    pbtest::View view = pbtest::RenderView(pbtest::TestPage(7), {480, 680}, {});
    tracker.ProcessFrame(view.gray);
    EXPECT_FALSE(broken.IsTracked());
}

TEST_F(TargetFiles, PathsThatLeaveTheStreamingFolderAreRefused) {
    engine::LogCapture log;
    Write(folder / "outside.etd", device::TargetFile::Encode(Compiled()));
    // Followed name by name from folder/streaming, the first and third paths end at the valid
    // outside.etd written above. An absolute path replaces the root when joined with the /
    // operator of std::filesystem, and the empty string names no file at all.
    for (const char* path : {"../outside.etd", "/etc/passwd", "pack1/../../outside.etd", ""}) {
        device::ImageTarget t;
        t.SetStreamingRoot(folder / "streaming");
        t.SetDataSource(device::TargetPathKind::StreamingAssets, path);
        EXPECT_FALSE(t.Load().Ok()) << path;
    }
    EXPECT_EQ(log.Count("not loaded"), 4);
}

TEST_F(TargetFiles, TargetPathsThatAreNoFileOrLeadOutsideAreRefusedWithAMessage) {
    // make puts something at target, inside the streaming folder, and may use outside, a path next
    // to that folder. error is the text the log must then contain once.
    struct Case {
        const char* name;
        std::function<void(const fs::path& target, const fs::path& outside)> make;
        const char* error; // empty: loads
    };
    // A link to /dev/zero is expected to be reported as leading outside, not as a device, so for
    // confined paths the place counts before the kind. The FIFO has no writer, and a plain
    // blocking open for reading would wait on it forever.
    const Case cases[] = {
        {"LinkInside",
         [&](const fs::path& t, const fs::path&) {
             Write(t.parent_path() / "real.etd", device::TargetFile::Encode(Compiled()));
             // A relative link is resolved from the folder that holds it, so this one stays within
             // pack1.
             fs::create_symlink("real.etd", t);
         },
         ""},
        {"Folder", [](const fs::path& t, const fs::path&) { fs::create_directories(t); },
         "it is a folder"},
        {"Fifo", [](const fs::path& t, const fs::path&) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); },
         "it is a FIFO"},
        {"DevZero", [](const fs::path& t, const fs::path&) { fs::create_symlink("/dev/zero", t); },
         "leads outside"},
        {"LinkOutside",
         [&](const fs::path& t, const fs::path& outside) {
             // The file behind the link is valid, which leaves its place as the only reason to
             // refuse it.
             Write(outside, device::TargetFile::Encode(Compiled()));
             fs::create_symlink(outside, t);
         },
         "leads outside"},
        {"LinkLoop", [](const fs::path& t, const fs::path&) { fs::create_symlink(t, t); },
         "not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of 1 below covers this case alone.
        engine::LogCapture log;
        fs::path streaming = folder / c.name / "streaming";
        fs::create_directories(streaming / "pack1");
        c.make(streaming / "pack1" / "t.etd", folder / c.name / "outside.etd");
        device::ImageTarget t;
        t.SetStreamingRoot(streaming);
        t.SetDataSource(device::TargetPathKind::StreamingAssets, "pack1/t.etd");
        engine::Status loaded = t.Load();
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(loaded.Ok()) << loaded.ErrorText();
        } else {
            ASSERT_FALSE(loaded.Ok());
            EXPECT_EQ(log.Count(c.error), 1) << loaded.ErrorText();
        }
    }
    // Not confined (a path the user gave), a device is still refused for what it is.
    device::ImageTarget absolute;
    absolute.SetDataSource(device::TargetPathKind::Absolute, "/dev/zero");
    engine::Status loaded = absolute.Load();
    ASSERT_FALSE(loaded.Ok());
    EXPECT_NE(loaded.ErrorText().find("it is a device"), std::string::npos) << loaded.ErrorText();
}

TEST(TargetQuality, SharedLayoutIsLeftOutOfRecognitionAndScoresReflectIt) {
    // Two pages with the same frame drawn around different pictures.
    auto framed = [](uint32_t seed) {
        // Keeps the seed's own picture in the middle and takes a band 60 pixels wide on each side
        // from page 999. A page 480 wide would keep 360 columns of its own.
        cv::Mat page = pbtest::TestPage(seed);
        cv::Mat border = pbtest::TestPage(999);
        cv::Mat mask(page.size(), CV_8U, cv::Scalar(255));
        cv::rectangle(mask, cv::Rect(60, 60, page.cols - 120, page.rows - 120), cv::Scalar(0),
                      cv::FILLED);
        // copyTo writes only where the mask is not zero, which is the band outside the rectangle.
        border.copyTo(page, mask);
        return page;
    };
    device::TargetData a = device::CompileTarget(framed(1), "a");
    device::TargetData b = device::CompileTarget(framed(2), "b");
    device::TargetData c = device::CompileTarget(pbtest::TestPage(3), "c");
    EXPECT_LT(device::AssessQuality(a, {&a, &b, &c}).distinctness, 0.5f);
    // The set holds pointers because the pages are changed in place: a, measured before and after,
    // is the same object.
    std::vector<device::TargetData*> set{&a, &b, &c};
    EXPECT_GT(device::DropSharedFeatures(set), 100);
    // Shared features stay in keypoints and are only left out of the recognition count, so the two
    // numbers differ afterwards.
    EXPECT_LT(a.RecognitionCount(), static_cast<int>(a.keypoints.size()));
    device::QualityReport r = device::AssessQuality(a, {&a, &b, &c});
    EXPECT_FLOAT_EQ(r.distinctness, 1.0f);
    EXPECT_GE(r.score, 75);
    EXPECT_GE(device::AssessQuality(c, {&a, &b, &c}).score, 75);
    // An even grey picture has no corners to offer, so it must score low even with no other page
    // to be confused with.
    EXPECT_LT(device::AssessQuality(
                  device::CompileTarget(cv::Mat(680, 480, CV_8U, cv::Scalar(128)), "blank"), {&a})
                  .score,
              50);
}

} // namespace
